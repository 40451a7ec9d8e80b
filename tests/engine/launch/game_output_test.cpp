// The game's output belongs to the game: a packaged launcher turns its own standard streams into
// log records, and the game it starts must not write into them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/launch/game_process.h"
#include "base/log/logger.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quelt {
namespace {

// Marks the child role: when it is unset the first test skips itself, so a normal run of the suite
// does not capture its own streams.
constexpr const char* CHILD_FOLDER_ENV = "QUELT_TEST_GAME_OUTPUT_DIR";

// Runs only inside the child process the test below starts: there it is the packaged launcher.
TEST(GameOutput, ChildRoleLauncherWithCapturedStreams) {
    const char* folder = std::getenv(CHILD_FOLDER_ENV);
    if (folder == nullptr) GTEST_SKIP() << "runs as the child of GameOutput.GoesWhereTheLauncherWroteBeforeCapture";
    Logger::setup_for_places({folder});
    Logger::capture_standard_streams();
    // Started after the capture, which is the case under test: the shell must still get the
    // streams from before it.
    start_game_process({"/bin/sh", "-c", "echo game-says-hello; echo game-complains >&2"}, folder);
    std::printf("launcher-line\n");
    std::fflush(stdout);
    // Leaves time for the printed line to pass through the capture into the log before the process
    // exits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST(GameOutput, GoesWhereTheLauncherWroteBeforeCapture) {
    test::TempDir dir;
    const auto out = dir / "terminal-out.txt", err = dir / "terminal-err.txt";
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) env_text.emplace_back(*entry);
    env_text.push_back(std::string(CHILD_FOLDER_ENV) + "=" + dir.path().string());
    std::vector<char*> envp;
    // Pointers are taken only once env_text is complete, since growing it could move the strings.
    for (auto& text : env_text) envp.push_back(text.data());
    envp.push_back(nullptr);
    // Runs this same test binary again, limited to the child test.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=GameOutput.ChildRoleLauncherWithCapturedStreams";
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files replace streams 1 and 2 in the child alone and stand in for its terminal.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    // A skipped child would also exit with 0; the launcher-line check below tells the two apart.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::read_text(dir / "app.log");

    // The game may outlive the launcher, so this waits up to about 5 seconds (100 times 50 ms).
    // The shell writes to standard output first, so once the complaint is there the greeting is
    // too.
    for (int i = 0; i < 100 && test::read_text(err).find("game-complains") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string log = test::read_text(dir / "app.log");
    EXPECT_NE(log.find("launcher-line"), std::string::npos) << log;
    EXPECT_EQ(log.find("game-says-hello"), std::string::npos) << log;
    EXPECT_EQ(log.find("game-complains"), std::string::npos) << log;
    EXPECT_NE(test::read_text(out).find("game-says-hello"), std::string::npos);
    EXPECT_NE(test::read_text(err).find("game-complains"), std::string::npos);
}

}  // namespace
}  // namespace quelt
