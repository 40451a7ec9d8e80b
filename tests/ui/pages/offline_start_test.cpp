// Going on without the internet from the start-up notice: the window opens on the installed
// versions, asks no server for anything by itself, and an installed version plays.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/offline_window.h"
#include "app/startup_flow.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "engine/launch/version_actions.h"
#include "mirror_fixture.h"
#include "mirror_server.h"
#include "pages/home_page.h"
#include "ui/card/card_grid.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
using test::SharedMirror;
namespace stdfs = std::filesystem;

// Text that does not parse leaves the record untouched, so a file that is only half written is
// simply read again. After 30 seconds without an object the result is a null json, which the
// caller has to check for.
json wait_for_record(const stdfs::path& file) {
    json record;
    pump_until([&] {
        if (auto parsed = parse_json(test::read_text(file))) record = *parsed;
        return record.is_object();
    }, 30000);
    return record;
}

// Runs in two halves: the first installs a version and stores a default profile with servers
// answering, the second starts the launcher anew on the same folders with the servers gone.
TEST(OfflineStart, ContinuingOfflinePlaysAnInstalledVersionAndAsksNoServer) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.server.serve_text("/api/mods", "[]", "application/json");
    harness.start();
    SharedMirror::point(harness);
    {
        Version plain("Plain", json{{"name", "Plain"}, {"client", "minecraft"}, {"version", "1.20.1"}});
        install_version(plain);
        json profile = {{"name", "Steve"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
        ASSERT_TRUE(harness.app->core().profiles().create_profile("Steve", profile).status);
        ASSERT_TRUE(harness.app->core().profiles().set_default_profile("Steve"));
    }
    // Only the app and its window go. The harness stays, because its folder holds the installed
    // version and its server does the counting, while StartupFlow below builds an app and a window
    // of its own.
    harness.app.reset();
    harness.window.reset();

    // Nothing answers any more, except the pack server that counts what it is asked.
    Endpoints nowhere = mirror::endpoints_under("http://127.0.0.1:9", 9);
    nowhere.pack_server = harness.server.base_url() + "/";
    set_endpoints(nowhere);
    QueltCraftAPI::reset_caches();  // an answer of the online run must not stand in for a request
    // Taken after the online half, so the comparisons below see only what the offline run asks.
    const size_t asked_before = harness.server.request_count("/api/mods");
    // Makes sure the start really happens without a connection; otherwise the offline window would
    // have no reason to appear.
    ASSERT_FALSE(UtilService::instance().check_connection(0.5));

    StartupFlow flow;
    flow.begin(false);
    ASSERT_NE(flow.offline_window(), nullptr);
    EXPECT_EQ(flow.window(), nullptr);
    flow.offline_window()->findChild<QPushButton*>("continue_offline")->click();
    ASSERT_TRUE(pump_until([&] { return flow.window() != nullptr; }));
    EXPECT_EQ(flow.offline_window(), nullptr);
    App& app = *flow.app();
    EXPECT_TRUE(app.core().is_offline());
    EXPECT_FALSE(app.update_check_scheduled());

    auto* home = qobject_cast<Home*>(flow.window()->current_page());
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->cards_data().size(), 1u);
    // A request that must not happen can only be given time to show up, so the loop runs a little
    // before the count is compared.
    test::pump(300);
    EXPECT_EQ(home->grid()->cards().size(), 1u);
    EXPECT_EQ(harness.server.request_count("/api/mods"), asked_before);

    bool finished = false;
    home->start_version(home->cards_data().front(), [&] { finished = true; });
    const auto game_dir = stdfs::path(*app.core().versions().get("plain")->path);
    json record = wait_for_record(game_dir / "fakegame-record.json");
    ASSERT_TRUE(record.is_object()) << "the game did not start";
    std::vector<std::string> args = record["args"];
    // The player's name is the argument right after the flag, so "Steve" shows that the default
    // profile stored in the first half reached the game.
    const auto user = std::find(args.begin(), args.end(), "--username");
    ASSERT_NE(user, args.end());
    EXPECT_EQ(*(user + 1), "Steve");
    ASSERT_TRUE(pump_until([&] { return finished; }, 20000));
    // Compared once more after the game has ended, so that the launch itself is covered as well as
    // the opening of the window.
    EXPECT_EQ(harness.server.request_count("/api/mods"), asked_before);
}

}  // namespace
}  // namespace quelt
