// A game started from the window, followed there: while it runs its card and row say so and
// offer Stop (which asks first), a crash ends in a warning that names its cause and leads to the
// output, and the output view shows the game's lines with the token masked.
#include <gtest/gtest.h>

#include <chrono>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/catalogue/versions.h"
#include "engine/launch/game_runs.h"
#include "engine/launch/version_actions.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "mirror_fixture.h"
#include "pages/home_page.h"
#include "pages/versions/versions_page.h"
#include "ui/card/card_action_button.h"
#include "ui/game_output/game_output_dialog.h"
#include "ui/shell/alert_dialogs.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
using test::SharedMirror;
namespace stdfs = std::filesystem;

// Long and distinctive, so finding it on screen or in the clipboard can only mean that it leaked
// from the profile.
const std::string TOKEN = "window-secret-token-0123456789";

// Each test gets its own harness and a freshly installed version, but GameRuns::instance() is
// shared by the process. Runs and their ends can therefore carry over from one test to the next
// under the same id, "plain".
class GameRunPage : public ::testing::Test {
protected:
    GameRunPage() : harness(json{{"lang", "en_US"}}) {
        // Served before the harness starts, so a request for the mod list made during the start
        // already gets an empty one.
        harness.server.serve_text("/api/mods", "[]", "application/json");
        harness.start();
        SharedMirror::point(harness);
        // Created as "Plain", but the run registry, the rows and the game folder all know it as
        // "plain".
        Version plain("Plain", json{{"name", "Plain"}, {"client", "minecraft"}, {"version", "1.20.1"}});
        install_version(plain);
        // Fresh for an hour, so no refresh before a start, yet a token to keep out of sight.
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        json profile = {{"name", "Steve"}, {"access_token", TOKEN}, {"refresh_token", "offline"},
                        {"expires_at", now + 3600}};
        harness.app->core().profiles().create_profile("Steve", profile);
        harness.app->core().profiles().set_default_profile("Steve");
    }
    // A game left running would outlive the test in the shared registry. The members are destroyed
    // only after this body, so the harness is still alive while the end is waited for, up to 10
    // seconds.
    ~GameRunPage() override {
        GameRuns::instance().stop("plain", std::chrono::milliseconds(200));
        pump_until([] { return !GameRuns::instance().is_running("plain"); }, 10000);
    }

    // The mode file lies in the version's game folder and decides how the next run behaves, so it
    // must be written before the start. An empty mode ends normally, "linger" keeps running,
    // "crash" fails and "tokens" prints the access token.
    void set_mode(const std::string& mode) {
        test::write_text(harness.app->core().versions().game_dir() / "games" / "plain" / "fakegame-mode.txt", mode);
    }
    Home* open_home() {
        harness.app->open_page({PageId::Home});
        return qobject_cast<Home*>(harness.window->current_page());
    }
    VersionsPage* open_versions() {
        harness.app->open_page({PageId::Versions});
        return qobject_cast<VersionsPage*>(harness.window->current_page());
    }
    // Rows are told apart by the version id in the button's "data" property. The same button
    // starts and stops the game, and its tooltip tells which it will do.
    QPushButton* row_play(VersionsPage* page) {
        for (auto* button : page->findChildren<QPushButton*>("action_play"))
            if (button->property("data").toString() == "plain") return button;
        return nullptr;
    }
    // Dialogs closed earlier may still be children of the window, so only a visible one is
    // returned, or null if there is none.
    template <class Dialog>
    Dialog* shown() {
        for (auto* dialog : harness.window->findChildren<Dialog*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }

    AppHarness harness;
};

TEST_F(GameRunPage, ARunningGameShowsOnItsCardAndRowAndStopsAfterAsking) {
    set_mode("linger");
    Home* home = open_home();
    ASSERT_NE(home, nullptr);
    home->start_version(home->cards_data().front());
    // The card is looked up on each poll and may be missing for a while, so both it and its label
    // are checked before the text is read.
    ASSERT_TRUE(pump_until([&] {
        auto* card = home->card_of("plain");
        auto* status = card ? card->findChild<QLabel*>("card_status") : nullptr;
        return status && status->text() == "Running";
    }, 30000)) << "the card does not show the running game";
    auto* button = home->card_of("plain")->findChild<CardActionButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->icon_name(), "stop_rounded");

    VersionsPage* versions = open_versions();
    ASSERT_NE(versions, nullptr);
    ASSERT_NE(row_play(versions), nullptr);
    EXPECT_EQ(row_play(versions)->toolTip(), "Stop");
    EXPECT_EQ(versions->findChild<QLabel*>("version_run_line")->text(), "Running");

    // Stop asks first; "no" leaves the game running.
    row_play(versions)->click();
    ASSERT_TRUE(pump_until([&] { return shown<ConfirmDialog>() != nullptr; }));
    shown<ConfirmDialog>()->findChild<QPushButton*>("confirm_no")->click();
    // Gives a stop that was wrongly set off the time to take effect; checked at once, the game
    // would still be running either way.
    test::pump(300);
    EXPECT_TRUE(GameRuns::instance().is_running("plain"));
    row_play(versions)->click();
    ASSERT_TRUE(pump_until([&] { return shown<ConfirmDialog>() != nullptr; }));
    shown<ConfirmDialog>()->findChild<QPushButton*>("confirm_yes")->click();
    ASSERT_TRUE(pump_until([&] { return !GameRuns::instance().is_running("plain"); }, 15000));

    // The row shows play again and the time played; a stop is no error.
    ASSERT_TRUE(pump_until([&] {
        auto* line = versions->findChild<QLabel*>("version_run_line");
        return line && line->text().startsWith("Played ");
    }, 5000));
    EXPECT_EQ(row_play(versions)->toolTip(), "Play");
    // A warning could come late, so its absence means something only after some time has passed.
    test::pump(300);
    EXPECT_EQ(shown<WarningDialog>(), nullptr);
}

// Three runs in one window: a normal end that stays silent, a crash that warns, and a clean run
// that prints the token. The order matters, as the last run also checks that the crash before it
// is not reported again.
TEST_F(GameRunPage, ACrashNamesItsCauseAndLeadsToTheMaskedOutput) {
    set_mode("");
    VersionsPage* versions = open_versions();
    // There may be no end yet, or one left by an earlier test, so the run id is kept and a
    // different one is waited for; 0 stands for no earlier end.
    const auto before = GameRuns::instance().last_end("plain");
    const std::uint64_t earlier = before ? before->run.id : 0;
    bool finished = false;
    versions->handle_play(versions->versions().front(), [&] { finished = true; });
    ASSERT_TRUE(pump_until([&] {
        auto end = GameRuns::instance().last_end("plain");
        // Both are needed: the page's callback has run, and the registry holds an end that belongs
        // to this run.
        return finished && end && end->run.id != earlier;
    }, 30000));
    test::pump(500);
    EXPECT_EQ(shown<WarningDialog>(), nullptr) << "a normal end says nothing";

    set_mode("crash\n");
    versions = open_versions();
    versions->handle_play(versions->versions().front());
    ASSERT_TRUE(pump_until([&] { return shown<WarningDialog>() != nullptr; }, 30000));
    auto* warning = shown<WarningDialog>();
    EXPECT_EQ(warning->message(),
              "The game stopped with an error: Rendering overlay: java.lang.IllegalStateException: Fake renderer failed");
    // The message carries text from the game's own output, so any markup in it must appear as
    // typed and not be rendered.
    EXPECT_EQ(warning->findChild<QLabel*>("warning_message")->textFormat(), Qt::PlainText);
    EXPECT_NE(warning->findChild<QPushButton*>("open_crash_report"), nullptr);
    warning->findChild<QPushButton*>("show_output")->click();
    ASSERT_TRUE(pump_until([&] { return shown<GameOutputDialog>() != nullptr; }));
    auto* output = shown<GameOutputDialog>();
    // The view may fill after it opens, so the line is waited for instead of being read at once.
    ASSERT_TRUE(pump_until([&] { return output->shown_text().contains("Reported exception thrown!"); }));

    // The same view for a game that prints its token: masked on screen and in the copy.
    output->close();
    set_mode("tokens");
    versions = open_versions();
    versions->handle_play(versions->versions().front());
    // Earlier runs have already ended, so an end is present here and can be read without a check;
    // the wait below is for one with another id.
    const auto previous = GameRuns::instance().last_end("plain")->run.id;
    ASSERT_TRUE(pump_until([&] { return GameRuns::instance().last_end("plain")->run.id != previous; }, 30000));
    versions = open_versions();
    versions->findChild<QPushButton*>("action_output")->click();
    ASSERT_TRUE(pump_until([&] { return shown<GameOutputDialog>() != nullptr; }));
    output = shown<GameOutputDialog>();
    // Seeing the masked line proves that the token line has arrived, so the check of the shown
    // text below cannot pass on a view that is still empty.
    ASSERT_TRUE(pump_until([&] { return output->shown_text().contains("Session token <redacted> in use"); }));
    output->findChild<QPushButton*>("output_copy_all")->click();
    // The copy is checked apart from the screen, since masking one does not prove that the other
    // is masked.
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QString::fromStdString(TOKEN)));
    EXPECT_FALSE(output->shown_text().contains(QString::fromStdString(TOKEN)));
    test::pump(300);
    EXPECT_EQ(shown<WarningDialog>(), nullptr) << "the crash before is told again after a clean run";
}

}  // namespace
}  // namespace quelt
