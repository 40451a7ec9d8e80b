// The registry of running games with real processes (small shell programs standing in for the
// game): the output goes to the run's file, Stop ends the whole process group, the end of a run
// says whether and why it failed, and the catalogue adds up the time played.
#include "engine/launch/game_runs.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "engine/catalogue/versions.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// Gone, or a zombie nobody reaped: either way it runs no more.
bool process_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 10s) {
    for (auto waited = 0ms; waited < limit; waited += 20ms) {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check();
}

class GameRunsTest : public ::testing::Test {
protected:
    // Starts `script` under `key` as the launch does: reserved first, output into a run file.
    GameRun start(const std::string& key, const std::string& script, std::vector<std::string> secrets = {},
                  Versions* catalogue = nullptr) {
        EXPECT_NE(GameRuns::instance().reserve(key), 0u);
        const auto output = create_run_output(run_output_folder(dir.path()), key, std::chrono::system_clock::now());
        GameRunStart start{.version_key = key, .version_name = key, .game_dir = dir.path(), .output_file = output.path,
                           .secrets = std::move(secrets), .catalogue = catalogue};
        GameRun run = GameRuns::instance().start(start, [&](std::function<void(GameExit)> on_exit) {
            return start_game_process({"/bin/sh", "-c", script}, dir.path(), {.output_fd = output.fd, .on_exit = on_exit});
        });
        ::close(output.fd);
        return run;
    }

    test::TempDir dir;
};

TEST_F(GameRunsTest, StopEndsTheGameAndItsChildAndIsNoError) {
    const GameRun run = start("stop_me", "sleep 600 & echo $! > child.pid; trap '' TERM; while :; do echo tick; sleep 0.1; done");
    EXPECT_TRUE(GameRuns::instance().is_running("stop_me"));
    EXPECT_EQ(GameRuns::instance().reserve("stop_me"), 0u) << "a running version cannot start again";
    ASSERT_TRUE(eventually([&] { return test::read_text(dir / "child.pid").ends_with("\n"); }));
    const int child = std::stoi(test::read_text(dir / "child.pid"));

    // The game ignores the polite request: the grace runs out and the group is killed.
    ASSERT_TRUE(GameRuns::instance().stop("stop_me", 300ms));
    const auto end = GameRuns::instance().wait_for_end(run.id, 10s);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->stopped);
    EXPECT_FALSE(end->failed());
    EXPECT_EQ(end->exit.signal, SIGKILL);
    EXPECT_TRUE(eventually([&] { return process_ended(child); })) << "the game's child still runs";
    EXPECT_FALSE(GameRuns::instance().is_running("stop_me"));
    EXPECT_FALSE(GameRuns::instance().stop("stop_me"));
    EXPECT_NE(test::read_text(run.output_file).find("tick\n"), std::string::npos);
}

TEST_F(GameRunsTest, TheEndSaysWhetherAndWhyTheGameFailed) {
    const std::string token = "secret-access-token-0123456789";
    struct Case {
        std::string key, script;
        bool failed;
        int code;
        std::string cause;
        bool report;
    } cases[] = {
        {"fine", "echo '[main/ERROR]: harmless'; exit 0", false, 0, "", false},
        {"failed", "echo '[main/ERROR]: Failed to load: " + token + "'; echo '[main/INFO]: Stopping!'; exit 3", true, 3,
         "[main/ERROR]: Failed to load: <redacted>", false},
        {"crashed",
         "mkdir -p crash-reports; printf 'Description: Ticking entity\\n\\njava.lang.NullPointerException: "
         "null\\n\\tat x\\n' > crash-reports/crash-1.txt; exit 255",
         true, 255, "Ticking entity: java.lang.NullPointerException: null", true},
        {"silent", "exit 1", true, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        stdfs::remove_all(dir / "crash-reports");
        const GameRun run = start(c.key, c.script, {token});
        const auto end = GameRuns::instance().wait_for_end(run.id, 10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->failed(), c.failed);
        EXPECT_EQ(end->exit.code, c.code);
        EXPECT_EQ(end->cause, c.cause);
        EXPECT_EQ(end->crash_report.has_value(), c.report);
        EXPECT_EQ(GameRuns::instance().last_end(c.key)->run.id, run.id);
    }
}

TEST_F(GameRunsTest, TimePlayedAddsUpOverRunsAndASaveKeepsIt) {
    Versions::reset_instance();
    auto& catalogue = Versions::create_instance(dir.path());
    Version record("Survival", json{{"name", "Survival"}, {"version", "1.20.1"}});
    record.save();
    Version stale = *catalogue.get("survival");
    for (int i = 0; i < 2; ++i) {
        const GameRun run = start("survival", "sleep 1.2", {}, &catalogue);
        ASSERT_TRUE(GameRuns::instance().wait_for_end(run.id, 10s));
    }
    auto played = catalogue.get("survival");
    ASSERT_TRUE(played && played->time_played && played->last_played);
    EXPECT_GE(*played->time_played, 2);
    EXPECT_LE(*played->time_played, 6);
    EXPECT_NEAR(static_cast<double>(*played->last_played),
                static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch()).count()),
                5);
    // A page that read the record before the runs saves it: the play times stay as played.
    stale.name = "Survival world";
    stale.save();
    EXPECT_EQ(catalogue.get("survival")->time_played, played->time_played);
    EXPECT_EQ(json::parse(test::read_text(dir / "versions.json"))["survival"]["time_played"], *played->time_played);
    Versions::reset_instance();
}

}  // namespace
}  // namespace quelt
