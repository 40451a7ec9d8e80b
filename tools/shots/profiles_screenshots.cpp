// Shows the profiles page over the mirror's account services and saves pictures of it:
//   quelt_profiles_screenshots OUTPUT_FOLDER
// profiles.png (a signed-in account as the default beside offline profiles),
// profiles_reauthorize.png (the account's tokens revoked: "sign in again" shows), and
// device_code.png (the device-code dialog over the page).
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "account_world.h"
#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "base/http/http_client.h"
#include "engine/auth/auth.h"
#include "engine/settings/profiles.h"
#include "loopback_server.h"
#include "mirror_server.h"
#include "shot_support.h"
#include "ui/icons.h"
#include "ui/sign_in/device_code_dialog.h"
#include "ui/theme/theme.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;
using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

}  // namespace

// Exits with 2 when no folder was named, 1 when the sign-in or a picture fails, and 0 when all
// three pictures were saved.
int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_profiles_screenshots");
    if (!run.ok()) return 2;
    mirror::LoopbackServer server;
    auto accounts = std::make_shared<mirror::AccountWorld>();
    accounts->auto_login = "steve@example.com";
    // The routes and this function share one account world, so a change made to it further down
    // shows in the server's next answers.
    mirror::add_account_routes(server, accounts);
    server.start();
    Endpoints pointed = mirror::endpoints_under(server.base_url(), server.port());
    // The address and port are read from the running server, and the endpoints are set before the
    // App exists, so its requests go to the mirror.
    set_endpoints(pointed);

    run.use_player_settings();

    QApplication application(argc, argv);
    shots::prepare(application);
    // Reports success without opening anything, so the run never starts a browser.
    set_address_opener([](const QString&) { return true; });

    bool ok = true;
    {
        AppTexts texts;
        // The window is built before the App, so this may be asked while there is no core yet; the
        // header then gets no profile.
        MainWindow window(texts, [] {
            auto* core = AppCore::instance();
            return core ? core->profiles().get_default_profile() : std::nullopt;
        });
        App app(window);
        Auth& auth = app.core().auth();
        // The redirect is not followed because its target address is itself the input that
        // finishes the sign-in. An answer without a location header ends the run.
        const auto redirect = http::get(auth.start_auth(), {.follow_redirects = false}).header("location");
        if (!redirect || !auth.complete_auth_from_input(*redirect, false)) {
            std::cerr << "the mirror sign-in failed\n";
            return 1;
        }
        for (const char* name : {"Alex_Builder", "Notch"}) {
            json record = {{"name", name}, {"access_token", "offline"}, {"refresh_token", "offline"}};
            app.core().profiles().create_profile(name, record);
        }
        app.core().profiles().set_default_profile("QueltSteve");
        window.move(0, 0);
        window.show();
        app.open_page({PageId::Profiles});
        settle(800);
        // save stands left of && so that it runs even after an earlier picture failed.
        ok = save(window, run.out("profiles.png")) && ok;

        {
            // The lock ends with this block, before the event loop runs again, so it is not held
            // while the page asks the server about the account.
            std::lock_guard lock(accounts->mutex);
            accounts->revoke_all_tokens_of("steve@example.com");
        }
        // Opened a second time so that the page meets the revoked tokens.
        app.open_page({PageId::Profiles});
        settle(1500);
        ok = save(window, run.out("profiles_reauthorize.png")) && ok;

        // A fixed code and an empty callback fill the dialog; no device sign-in is started for it.
        window.alert().open_dialog(new DeviceCodeDialog(app.core().texts(), window.alert(),
                                                        {"QL100042", server.base_url() + "/microsoft_device_login", [] {}}, &window));
        settle(400);
        ok = save(window, run.out("device_code.png")) && ok;
        close_dialogs();
    }
    // The window and the App ended with the block above, so the server outlives what was using it.
    server.stop();
    return ok ? 0 : 1;
}
