// The real sign-in window: the launcher executable started with the runner switch, showing the
// mirror's sign-in page in its browser engine (offscreen), against the Auth that waits for it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "account_world.h"
#include "base/process/process_run.h"
#include "engine/auth/auth.h"
#include "engine/auth/runner_result.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "loopback_server.h"
#include "mirror_server.h"
#include "support/temp_dir.h"

#ifdef QUELT_LAUNCHER_PATH

namespace quelt {
namespace {

class Texts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues&) const override { return key; }
};

class Notices : public Notifier {
public:
    void show_alert(const std::string& message, bool warning) override { shown.push_back((warning ? "warning:" : "") + message); }
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)> callback) override { callback(false); }
    std::vector<std::string> shown;
};

// The window process reads its endpoints from the file the launcher would give it.
struct WindowWorld {
    WindowWorld() {
        mirror::add_account_routes(server, accounts);
        server.start();
        saved = endpoints();
        set_endpoints(mirror::endpoints_under(server.base_url(), server.port()));
        server_endpoints_file = dir.path() / "endpoints.json";
        test::write_text(server_endpoints_file, endpoints().to_json().dump());
        setenv(ENDPOINTS_FILE_ENV, server_endpoints_file.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auth.set_runner_program(QUELT_LAUNCHER_PATH);
    }
    ~WindowWorld() {
        unsetenv(ENDPOINTS_FILE_ENV);
        set_endpoints(saved);
    }
    void sign_in_as(const std::string& login) {
        std::lock_guard lock(accounts->mutex);
        accounts->auto_login = login;
    }

    test::TempDir dir;
    mirror::LoopbackServer server;
    std::shared_ptr<mirror::AccountWorld> accounts = std::make_shared<mirror::AccountWorld>();
    Endpoints saved;
    std::filesystem::path server_endpoints_file;
    Config config{ConfigPlace{.filename = dir.path() / "config.json"}};
    Texts texts;
    Notices notices;
    Profiles store{texts, dir.path() / "profiles.json", crypto::Fernet::generate_key()};
    Auth auth{config, store, texts, notices};
};

TEST(SignInWindow, RedirectIsCaughtBeforeItLoadsAndTheProfileIsStored) {
    WindowWorld w;
    w.sign_in_as("steve@example.com");
    const auto record = w.auth.authenticate_with_embedded_or_device_code();
    ASSERT_TRUE(record) << w.auth.last_auth_status() << " " << (w.notices.shown.empty() ? "" : w.notices.shown.back());
    EXPECT_EQ((*record)["name"], "QueltSteve");
    EXPECT_EQ(w.auth.last_auth_status(), "ok");
    EXPECT_TRUE(w.notices.shown.empty());
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_desktop.srf"), 0u) << "the redirect page is never loaded";
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_connect.srf"), 0u) << "no device code needed";
    EXPECT_EQ(w.store.get_profile("QueltSteve")["id"], "8667ba71b85a4004af54457a9734eed7");
    EXPECT_EQ(test::read_text(w.store.file()).find((*record)["access_token"].get<std::string>()), std::string::npos);
}

TEST(SignInWindow, ClosedWindowIsCancelledWithoutFallbackAndExitCodesHold) {
    WindowWorld w;
    const std::string start = w.auth.start_auth();
    struct Case {
        std::string address;
        int code;
        std::string status;
    } cases[] = {
        {start + "&close=1", 1, "cancelled"},
        {start + "&deny=1", 1, "denied"},
        {"   ", 2, "error"},
    };
    for (const auto& c : cases) {
        const ProcessOutcome run = run_process({QUELT_LAUNCHER_PATH, "--embedded-auth-runner", c.address, "Sign in"}, {},
                                               std::chrono::seconds(120));
        EXPECT_EQ(run.exit_code, c.code) << run.output;
        const auto line = auth::find_result_line(run.output);
        ASSERT_TRUE(line) << run.output;
        EXPECT_EQ((*line)["status"], c.status) << run.output;
    }

    // Through the flow: closing the window is one warning and no device code.
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->close_sign_in_page = true;
    }
    EXPECT_FALSE(w.auth.authenticate_with_embedded_or_device_code());
    EXPECT_EQ(w.auth.last_auth_status(), "cancelled");
    EXPECT_EQ(w.notices.shown, std::vector<std::string>{"warning:microsoft_auth_cancelled"});
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_connect.srf"), 0u);
}

}  // namespace
}  // namespace quelt

#endif
