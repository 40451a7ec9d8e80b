// The launch of a real (fake) game from the demo mirror, as the window's play button runs it: a
// version whose game runs cannot start twice, and with "close on game start" a game that ended
// with an error by then keeps the launcher open.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../install/test_hub.h"
#include "base/endpoints.h"
#include "demo_world.h"
#include "engine/launch/game_runs.h"
#include "engine/launch/version_actions.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"

namespace quelt {
namespace {

using namespace std::chrono_literals;

struct RecordingWindow : WindowControl {
    // Atomic because a stop may come from another thread than the one that reads the count.
    std::atomic<int> stops = 0;
    void stop() override { ++stops; }
};

class GameLaunchRun : public ::testing::Test {
protected:
    // saved takes the endpoints before the body points them at the mirror, and the mirror is
    // running before install_version needs it. The record named Plain is reached as plain
    // everywhere below.
    GameLaunchRun() : mirror(world_dir.path(), 0, mirror::DemoWorldOptions{.game_versions = {"1.20.1"}, .asset_count = 4, .plain_library_count = 2}), saved(endpoints()) {
        mirror.start();
        set_endpoints(mirror.world().endpoints);
        json profile = {{"name", "Alex"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
        hub.app().profiles().create_profile("Alex", profile);
        hub.app().profiles().set_default_profile("Alex");
        Version fresh("Plain", json{{"name", "Plain"}, {"version", "1.20.1"}, {"client", "minecraft"}});
        install_version(fresh);
    }
    ~GameLaunchRun() override { set_endpoints(saved); }


    // The mode file tells the fake game how to behave and is rewritten on each call, so a crash
    // mode does not carry over into the next start. The version record is read anew as well.
    Result play(const std::string& mode) {
        test::write_text(hub.minecraft_dir() / "games" / "plain" / "fakegame-mode.txt", mode);
        Version record = *hub.app().versions().get("plain");
        return start_version(record, hub.app());
    }

    // A short game can be over before this is called, so with no running entry the last recorded
    // end is returned. Otherwise it waits up to 20 seconds, and a timeout fails the test and
    // yields an empty end.
    GameRunEnd wait_end() {
        std::optional<GameRun> run = GameRuns::instance().running("plain");
        if (!run) return *GameRuns::instance().last_end("plain");
        auto end = GameRuns::instance().wait_for_end(run->id, 20s);
        EXPECT_TRUE(end) << "the game did not end";
        return end.value_or(GameRunEnd{});
    }

    test::TempDir world_dir;
    mirror::DemoMirror mirror;
    Endpoints saved;
    // Declared before hub, which gets its address, so the window outlives the app.
    RecordingWindow window;
    test::TestHub hub{&window};
};

TEST_F(GameLaunchRun, ARunningVersionIsRefusedUntilItsGameIsStopped) {
    ASSERT_TRUE(play("linger").status);
    ASSERT_TRUE(GameRuns::instance().is_running("plain"));
    const Result again = play("linger");
    EXPECT_FALSE(again.status);
    EXPECT_EQ(again.text, hub.app().trans("game_already_running", {{"version", "Plain"}}));

    // Stopped once it runs for real, so its output shows it was writing.
    const auto output = GameRuns::instance().running("plain")->output_file;
    // Looks up to 400 times with 50 ms between, about 20 seconds, for the first tick to reach the
    // output file.
    for (int i = 0; i < 400 && test::read_text(output).find("tick 0") == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(GameRuns::instance().stop("plain"));
    const GameRunEnd end = wait_end();
    EXPECT_TRUE(end.stopped);
    EXPECT_FALSE(end.failed()) << "a stop asked for is no error";
    EXPECT_EQ(end.run.output_file.parent_path(), hub.minecraft_dir() / "logs" / "launcher");
    EXPECT_NE(test::read_text(end.run.output_file).find("[main/INFO]: tick 0"), std::string::npos);
    EXPECT_TRUE(play("").status) << "once it ended the version starts again";
    EXPECT_FALSE(wait_end().failed());
}

// A game folder that came from another user: its account's tokens are sealed under that user's key.
TEST_F(GameLaunchRun, AnAccountSealedForAnotherUserAsksForANewSignInAndStartsNothing) {
    // A freshly generated key, so the hub's own key cannot open these tokens.
    crypto::Fernet theirs(crypto::Fernet::generate_key());
    // A day ahead, which rules out an expired token as the reason for the refusal.
    const auto tomorrow = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() + 24h).time_since_epoch()).count();
    json steve = {{"name", "Steve"},
                  {"id", "8667ba71b85a4004af54457a9734eed7"},
                  {"access_token", "enc::" + theirs.encrypt("eyJ.access")},
                  {"refresh_token", "enc::" + theirs.encrypt("M.C5.refresh")},
                  {"expires_at", tomorrow}};
    ASSERT_TRUE(hub.app().profiles().create_profile("Steve", steve).status);
    ASSERT_TRUE(hub.app().profiles().set_default_profile("Steve"));
    const Result refused = play("");
    EXPECT_FALSE(refused.status);
    EXPECT_EQ(refused.text, hub.app().trans("profile_sign_in_again", {{"profile", "Steve"}}));
    // A refused launch must also leave no running entry behind.
    EXPECT_FALSE(GameRuns::instance().is_running("plain"));
}

TEST_F(GameLaunchRun, CloseOnStartWaitsForAGameThatCrashedAtOnce) {
    hub.app().config().update(json{{"close_launcher_on_game", "yes"}});
    ASSERT_TRUE(play("crash").status);
    const GameRunEnd crashed = wait_end();
    EXPECT_TRUE(crashed.failed());
    EXPECT_EQ(crashed.cause, "Rendering overlay: java.lang.IllegalStateException: Fake renderer failed");
    // Gives the launcher time to close if it were going to; the clean run below waits the same 6
    // seconds and does see the stop.
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(window.stops, 0) << "the launcher closed over the crash";
    {
        // The alert may be added from another thread, so the list is read under its lock.
        std::lock_guard lock(hub.alert.mutex);
        ASSERT_FALSE(hub.alert.alerts.empty());
        EXPECT_EQ(hub.alert.alerts.back().first, hub.app().trans("launcher_stays_open_game_error"));
    }

    ASSERT_TRUE(play("").status);
    EXPECT_FALSE(wait_end().failed());
    std::this_thread::sleep_for(6s);
    // Exactly one in total: the crash added none and the clean end added one.
    EXPECT_EQ(window.stops, 1);
}

}  // namespace
}  // namespace quelt
