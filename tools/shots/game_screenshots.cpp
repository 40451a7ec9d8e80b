// A game started from the window and followed there, on a local mirror with the fake game:
//   quelt_game_screenshots OUTPUT_FOLDER [LANGUAGE]
// For a window of 1280x720 and one of 1024x600, in LANGUAGE (en_US unless named):
// game_home_running, game_versions_running (Stop, and the time played of other versions),
// game_crash (the notice with its cause) and game_output (the run's output from that notice),
// each saved as <name>_<language>_<width>x<height>.png.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "demo_world.h"
#include "engine/catalogue/versions.h"
#include "engine/launch/game_runs.h"
#include "engine/launch/version_actions.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "pages/home_page.h"
#include "pages/versions/versions_page.h"
#include "shot_support.h"
#include "ui/game_output/game_output_dialog.h"
#include "ui/shell/alert_dialogs.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

// The id under which the installed "Survival" is looked up in the pages' records and in GameRuns,
// and the name of its folder under "games". All of these lookups depend on the version getting
// exactly this id.
const std::string KEY = "survival";

// Tests `done` first, so a condition that already holds costs no wait, then again after each 20 ms
// pause. Only the pauses are counted, not the time spent in `done`: a limit of 15000 gives up
// after 751 pauses, when `waited` reaches 15020.
bool wait_for(const std::function<bool()>& done, int limit_ms = 30000) {
    for (int waited = 0; !done(); waited += 20) {
        if (waited > limit_ms) return false;
        settle(20);
    }
    return true;
}

// Searches the whole tree of children below `window` and returns the first visible match. Hidden
// dialogs that still belong to the window are passed over; null when none is on show.
template <class Dialog>
Dialog* shown_dialog(QWidget& window) {
    for (auto* dialog : window.findChildren<Dialog*>())
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

// The result points into `records`, so it is good only while that vector lives unchanged; null
// when the version is not listed.
const Version* record_of(const std::vector<Version>& records) {
    for (const auto& record : records)
        if (record.version_id == KEY) return &record;
    return nullptr;
}

// Asks for the stop, then waits up to 15 s until GameRuns no longer counts the game as running.
// False means that it still does.
bool stop_game() {
    GameRuns::instance().stop(KEY, std::chrono::milliseconds(300));
    return wait_for([] { return !GameRuns::instance().is_running(KEY); }, 15000);
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_game_screenshots");
    if (!run.ok()) return 2;
    const std::string language = argc > 2 ? argv[2] : "en_US";
    mirror::DemoWorldOptions options;
    options.game_versions = {"1.20.1"};
    options.asset_count = 4;
    options.plain_library_count = 2;
    mirror::DemoMirror demo(run.work() / "world", 0, options);
    demo.start();
    // Set before the App exists, so that the install below already goes to the local mirror.
    set_endpoints(demo.world().endpoints);

    run.use_player_settings({{"lang", language}, {"java_versions", json::array({json{{"Java 17", "/usr/bin/java"}}})}});
    // Last played times are counted back from the present, so their distance from today is the
    // same whenever the pictures are taken.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    run.write_catalogue({{"Fabric Tech", "Fabric", "1.20.1"}, {"Old Times", "Minecraft", "1.12.2"},
                         {"NeoTest", "NeoForge", "1.20.4"}},
                        [now](json& catalogue) {
                            // In seconds: 44700, which is 12 hours and 25 minutes.
                            catalogue["Fabric Tech"][Versions::TIME_PLAYED] = 12 * 3600 + 25 * 60;
                            catalogue["Fabric Tech"][Versions::LAST_PLAYED] = now - 3 * 86400;
                            catalogue["Old Times"][Versions::TIME_PLAYED] = 40 * 60;
                            catalogue["Old Times"][Versions::LAST_PLAYED] = now - 20 * 86400;
                        });

    QApplication application(argc, argv);
    shots::prepare(application);
    bool ok = true;
    {
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        shots::choose_sample_player(app.core());
        Version survival("Survival", json{{"name", "Survival"}, {"client", "minecraft"}, {"version", "1.20.1"}});
        install_version(survival);
        // The fake game's mode is put into the version's own folder; it is rewritten before each
        // start below.
        const fs::path mode_file = app.core().versions().game_dir() / "games" / KEY / "fakegame-mode.txt";
        window.move(0, 0);
        window.show();
        // The install's progress sheet closes on its own.
        settle(4000);

        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 600}}) {
            // The window takes a fixed size fitted to the screen; this stands for a small screen.
            window.setFixedSize(width, height);
            settle(200);
            // A wrong size is only reported; the pictures are still taken and `ok` stays as it
            // was.
            if (window.width() != width || window.height() != height)
                std::cerr << "the window is " << window.width() << "x" << window.height() << ", not " << width << "x"
                          << height << "\n";
            const std::string suffix = "_" + language.substr(0, 2) + "_" + std::to_string(width) + "x" +
                                       std::to_string(height) + ".png";
            const auto out = [&](const char* name) { return run.out((name + suffix).c_str()); };

            // "linger" keeps the game running long enough for the status wait and the two pictures
            // that follow. It has to be in place before start_version().
            shots::write_file(mode_file, "linger");
            app.open_page({PageId::Home});
            settle(300);
            auto* home = qobject_cast<Home*>(window.current_page());
            const Version* card = home ? record_of(home->cards_data()) : nullptr;
            if (!card) {
                std::cerr << "no card of the installed version\n";
                return 1;
            }
            home->start_version(*card);
            // The card is looked up afresh on each try, and its status is compared with the
            // translated text, so the wait works in either language. wait_for() stands left of
            // `ok` so that it runs even after an earlier failure.
            ok = wait_for([&] {
                     auto* shown = home->card_of(KEY);
                     auto* status = shown ? shown->findChild<QLabel*>("card_status") : nullptr;
                     return status && status->text() == QString::fromStdString(app.trans("game_running"));
                 }) && ok;
            // Once the start's notice has gone.
            settle(4500);
            ok = save(window, out("game_home_running")) && ok;

            app.open_page({PageId::Versions});
            settle(500);
            ok = save(window, out("game_versions_running")) && ok;
            // The lingering run must be over before the same version is started again to crash.
            ok = stop_game() && ok;
            // The start's notice goes before the next start brings its own.
            settle(4500);

            shots::write_file(mode_file, "crash");
            auto* versions = qobject_cast<VersionsPage*>(window.current_page());
            // If the version is not listed nothing is started; the wait below then runs out after
            // 30 s and turns `ok` false.
            if (const Version* row = versions ? record_of(versions->versions()) : nullptr) versions->handle_play(*row);
            ok = wait_for([&] { return shown_dialog<WarningDialog>(window) != nullptr; }) && ok;
            settle(400);
            ok = save(window, out("game_crash")) && ok;

            // The output is opened through the notice's own button, as a player would do it.
            // Without the notice or the button, the next wait fails.
            if (auto* warning = shown_dialog<WarningDialog>(window)) {
                if (auto* show = warning->findChild<QPushButton*>("show_output")) show->click();
            }
            // A visible dialog is not enough: it must also have finished loading and hold an ERROR
            // line, or the picture could show an empty or partial output.
            ok = wait_for([&] {
                     auto* output = shown_dialog<GameOutputDialog>(window);
                     return output && !output->busy() && output->shown_text().contains(QStringLiteral("ERROR"));
                 }) && ok;
            settle(400);
            ok = save(window, out("game_output")) && ok;
            // A notice left open would satisfy the wait for the crash at the next window size
            // before that game had crashed.
            close_dialogs();
            settle(200);
        }
        // Ends a run that may still be going when the loop is done; the result does not count
        // towards the exit code.
        stop_game();
    }
    // The mirror is stopped after the app and window are gone, so they have it for their whole
    // life.
    demo.stop();
    return ok ? 0 : 1;
}
