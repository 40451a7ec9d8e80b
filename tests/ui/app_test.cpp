/*
 * Checks the rules that decide what happens at start, the process-level helpers, and whole runs of
 * the application. The rule tests feed settings straight to the functions; the AppRun tests build
 * an AppHarness, which writes config.json and versions.json once in its constructor, and then call
 * start(). Because start() does not rewrite those files, a test can end a run, edit or keep what
 * is on disk, and start again on it. Environment variables and the update hook are shared by the
 * whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "app/process_entry.h"
#include "app/startup_rules.h"
#include "app_harness.h"
#include "engine/settings/config.h"
#include "app/window_place.h"
#include "engine/settings/profiles.h"
#include "pages/home_page.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump;
using test::pump_until;

// Looks the button up by object name and gives null when there is none; callers click the result
// unchecked. Index 0 leads to Home and 3 to the settings page.
QPushButton* destination(MainWindow& window, int index) {
    return window.navigation().findChild<QPushButton*>(QString("destination_%1").arg(index));
}

TEST(StartupRules, UpdateCheckFollowsCheckUpdatesFirstThenAutoUpdate) {
    test::TempDir dir;
    struct Case {
        json settings;
        bool checks;
    };
    // With neither key set the check runs. A check_updates value decides alone, so "no" beats
    // auto_update "yes" and "yes" beats "no"; auto_update counts only when check_updates is
    // absent. The JSON value true is not the text "yes" and gives false.
    for (const auto& c : {Case{json::object(), true}, Case{{{"check_updates", "no"}, {"auto_update", "yes"}}, false},
                          Case{{{"auto_update", "no"}}, false}, Case{{{"check_updates", "yes"}, {"auto_update", "no"}}, true},
                          Case{{{"check_updates", true}}, false}}) {
        test::write_text(dir.path() / "config.json", c.settings.dump());
        Config config(ConfigPlace{.filename = dir.path() / "config.json"});
        EXPECT_EQ(should_check_updates(config), c.checks) << c.settings.dump();
    }
}

TEST(StartupRules, JavaScanRunsForAnEmptyOrStaleList) {
    const JavaList one = {{"Java 17", "/usr/bin/java"}};
    const double now = 1'000'000;
    // An empty list is due even when the last scan was this very moment.
    EXPECT_TRUE(java_scan_due({}, now, now));
    EXPECT_FALSE(java_scan_due(one, now - JAVA_VERSIONS_TTL_SEC, now));  // exactly a day: not yet
    EXPECT_TRUE(java_scan_due(one, now - JAVA_VERSIONS_TTL_SEC - 1, now));
    // A stored time that is not a number counts as never.
    EXPECT_TRUE(java_scan_due(one, last_java_scan("yesterday"), now));
    // A number stored as text is still read, while null gives 0, the same as never scanned, which
    // makes any list look stale.
    EXPECT_EQ(last_java_scan("12.5"), 12.5);
    EXPECT_EQ(last_java_scan(nullptr), 0);
    // An entry is kept only if it is an object with a single key and a text value. "junk" is no
    // object, B holds a number and the last one has two keys, so only A remains.
    EXPECT_EQ(java_list_from_json(json::parse(R"([{"A": "/a"}, "junk", {"B": 3}, {"C": "/c", "D": "/d"}])")),
              (JavaList{{"A", "/a"}}));
}

TEST(ProcessEntry, RunnerWithoutBrowserAnswersWithItsExitCodes) {
    // A missing or blank first argument ends in 2; one that is filled in gets past that check and
    // ends in 3.
    EXPECT_EQ(run_embedded_auth_runner({}), 2);
    EXPECT_EQ(run_embedded_auth_runner({"   "}), 2);
    EXPECT_EQ(run_embedded_auth_runner({"https://login.example/authorize", "Sign in"}), 3);
}

TEST(ProcessEntry, OnlyOneClearsTheLogAndTheLibraryPathIsPutBack) {
    // The match is exact: "true" and "yes" do not count, and neither does an empty value.
    for (const auto& [value, clears] : std::vector<std::pair<const char*, bool>>{{"1", true}, {"true", false}, {"yes", false}, {"", false}}) {
        setenv("QVR_CLEAR_LOG_ON_START", value, 1);
        EXPECT_EQ(clear_log_requested(), clears) << value;
    }
    unsetenv("QVR_CLEAR_LOG_ON_START");
    EXPECT_FALSE(clear_log_requested());

    const char* before = std::getenv("LD_LIBRARY_PATH");
    // Copied at once, because setenv() may invalidate the text getenv() pointed to. Afterwards
    // `before` serves only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("LD_LIBRARY_PATH", "/bundle/lib", 1);
    setenv("LD_LIBRARY_PATH_ORIG", "/usr/local/lib", 1);
    restore_library_path();
    EXPECT_STREQ(std::getenv("LD_LIBRARY_PATH"), "/usr/local/lib");
    // With no saved original the variable must be removed altogether, not left empty or at the
    // bundle's path.
    unsetenv("LD_LIBRARY_PATH_ORIG");
    restore_library_path();
    EXPECT_EQ(std::getenv("LD_LIBRARY_PATH"), nullptr);
    if (before) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
}

TEST(AppRun, SettingsGuardHoldsDuringTheInstallSessionOnly) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}});
    App& app = harness.start();
    MainWindow& window = *harness.window;
    destination(window, 1)->click();
    pump();
    QWidget* versions_page = window.current_page();

    app.open_install_session();
    EXPECT_TRUE(app.is_install_session());
    destination(window, 3)->click();
    // Waiting for the alert proves the click was handled and refused; only then does an unchanged
    // page and highlight mean anything.
    ASSERT_TRUE(pump_until([&] { return harness.alerted(app.trans("installing_running_error")); }));
    EXPECT_EQ(window.current_page(), versions_page);
    EXPECT_EQ(window.navigation().selected_index(), 1);

    app.close_install_session();
    EXPECT_FALSE(app.is_install_session());
    destination(window, 3)->click();
    pump();
    EXPECT_EQ(window.current_page()->objectName(), "page_settings");
    EXPECT_EQ(window.navigation().selected_index(), 3);

    // Profiles highlight nothing; home comes back highlighted at 0.
    app.open_page({PageId::Profiles});
    EXPECT_EQ(window.navigation().selected_index(), -1);
    destination(window, 0)->click();
    pump();
    EXPECT_NE(qobject_cast<Home*>(window.current_page()), nullptr);
    EXPECT_EQ(window.navigation().selected_index(), 0);
}

TEST(AppRun, RestartBuildsAFreshRunOnTheSameWindow) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}},
                       {{"Old", {{"name", "Old"}, {"version", "1.20.1"}, {"client", "Minecraft"}}}});
    App& app = harness.start();
    // Kept for comparing addresses only; after the restart it must not be dereferenced. The App
    // object itself stays the same, so `app` remains valid.
    AppCore* first_core = &app.core();
    EXPECT_EQ(qobject_cast<Home*>(harness.window->current_page())->cards_data().size(), 1u);

    // A catalogue changed on disk is read again by the new run.
    test::write_text(harness.base.path() / "minecraft" / "versions.json",
                     json{{"A", {{"name", "A"}}}, {"B", {{"name", "B"}}}}.dump());
    app.restart();
    pump();
    EXPECT_EQ(App::instance(), &app);
    EXPECT_NE(&app.core(), first_core);
    EXPECT_EQ(AppCore::instance(), &app.core());
    EXPECT_EQ(qobject_cast<Home*>(harness.window->current_page())->cards_data().size(), 2u);
}

TEST(AppRun, StaleJavaListIsScannedAgainInTheBackground) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}, {"java_versions_last_scan", "not a number"}});
    App& app = harness.start();
    // The old list is in use until the scan has stored its answer with a fresh time.
    ASSERT_TRUE(pump_until([&] { return last_java_scan(app.core().config().get("java_versions_last_scan")) > 0; }, 20000));
    EXPECT_EQ(java_list_from_json(app.core().config().get("java_versions")), app.java_versions());
}

// Start, quit, start again on what the first run wrote (its Java scan, a profile, a version):
// the second start must read it all back.
TEST(AppRun, StartsAgainOnTheFilesItsFirstRunWrote) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}, {"java_versions_last_scan", "not a number"}},
                       {{"Old", {{"name", "Old"}, {"version", "1.20.1"}, {"client", "Minecraft"}}}});
    App& first = harness.start();
    ASSERT_TRUE(pump_until([&] { return last_java_scan(first.core().config().get("java_versions_last_scan")) > 0; }, 20000));
    json steve = {{"name", "Steve"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
    ASSERT_TRUE(first.core().profiles().create_profile("Steve", steve).status);
    ASSERT_TRUE(first.core().profiles().set_default_profile("Steve"));
    // Taken as a copy, since the App it came from is destroyed just below.
    const JavaList scanned = first.java_versions();
    // The App was built on the window, so it goes first, the same order as in the harness's
    // destructor. `first` is dead from here on.
    harness.app.reset();
    harness.window.reset();

    // Two rounds, so the third start also checks that the second one left the files readable.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        App& again = harness.start();
        EXPECT_EQ(again.java_versions(), scanned);
        ASSERT_TRUE(again.core().profiles().get_default_profile());
        EXPECT_EQ((*again.core().profiles().get_default_profile())["name"], "Steve");
        EXPECT_EQ(qobject_cast<Home*>(harness.window->current_page())->cards_data().size(), 1u);
        harness.app.reset();
        harness.window.reset();
    }
}

// The window can be resized, opens where the player closed it, and comes back onto a screen from
// a place that is on none.
TEST(AppRun, WindowOpensWhereItWasClosedAndAlwaysOnAScreen) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}});
    harness.start();
    const auto config_file = harness.base.path() / "minecraft" / "config.json";
    // pos() includes the window frame and size() does not, so this pairs two different corners of
    // the geometry; it is only good for comparing with a place taken the same way.
    auto place_of = [](const QWidget& window) { return QRect(window.pos(), window.size()); };
    const QRect area = harness.window->screen()->availableGeometry();
    EXPECT_LT(harness.window->minimumWidth(), harness.window->maximumWidth());
    EXPECT_LE(harness.window->minimumWidth(), 1024);
    EXPECT_LE(harness.window->minimumHeight(), 600);
    // Takes 40 off each side length, but not below the window's minimum and never beyond the
    // screen area. An area of 1920x1080 with a minimum of 1024x600 gives 1880x1040, and the move
    // below then puts the window 40 from the area's left edge.
    const QSize smaller = harness.window->minimumSize().expandedTo(area.size() - QSize(40, 40)).boundedTo(area.size());
    harness.window->resize(smaller);
    harness.window->move(area.topLeft() + QPoint(area.width() - smaller.width(), 0));
    pump();
    // `left` is the place where the window was left, not a side.
    const QRect left = place_of(*harness.window);
    harness.window->close();
    // Read while the App still exists, so it is the close itself that has to store the place, not
    // the teardown.
    const json stored = json::parse(test::read_text(config_file))[WINDOW_PLACE_KEY];
    EXPECT_EQ(window_rect_from_json(stored), left) << stored.dump();
    harness.app.reset();
    harness.window.reset();

    harness.start();
    EXPECT_EQ(place_of(*harness.window), left);
    harness.window->close();
    harness.app.reset();
    harness.window.reset();

    json settings = json::parse(test::read_text(config_file));
    // The left edge lies 5000 beyond the area's right edge. The earlier run has ended by now, so
    // it cannot write its own place over this one.
    settings[WINDOW_PLACE_KEY] = window_place_to_json(QRect(area.right() + 5000, 0, 900, 500), false);
    test::write_text(config_file, settings.dump());
    harness.start();
    EXPECT_TRUE(area.contains(place_of(*harness.window))) << harness.window->x() << "," << harness.window->y();
}

TEST(AppRun, UpdateCheckRunsTwoSecondsAfterStartWhenAllowed) {
    int checks = 0;
    App::set_update_check([&](App&) { ++checks; });
    {
        // The inner block ends this harness before the next is built, because both set the same
        // environment variables and endpoints.
        AppHarness harness(json{{"show_queltcraft_versions", "no"}, {"check_updates", "no"}, {"auto_update", "yes"}});
        EXPECT_FALSE(harness.start().update_check_scheduled());
    }
    AppHarness harness(json{{"show_queltcraft_versions", "no"}});
    json settings = json::parse(test::read_text(harness.base.path() / "minecraft" / "config.json"));
    // The harness writes check_updates as "no" by default, so the key is removed before the start
    // to reach the case where neither key is set.
    settings.erase("check_updates");
    test::write_text(harness.base.path() / "minecraft" / "config.json", settings.dump());
    EXPECT_TRUE(harness.start().update_check_scheduled());
    // Nothing may run in the first 1.5 seconds; the wait after it allows up to 2 more, which
    // leaves room around the two-second mark.
    pump(1500);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(pump_until([&] { return checks == 1; }, 2000));
    // The hook holds a reference to the local `checks`, so it is cleared before that variable
    // goes.
    App::set_update_check({});
}

}  // namespace
}  // namespace quelt
