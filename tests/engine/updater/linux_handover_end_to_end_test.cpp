// The whole update on Linux against the mirror: check, download, prepare, and the real hand-over
// script replacing a stand-in program file once the "launcher" has ended, then starting the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "update_fixture.h"

extern char** environ;

namespace quelt {
namespace {

using test::UpdateFixture;
namespace stdfs = std::filesystem;

// Stands in for the launcher's process: stop() ends it the way closing the window ends the
// launcher, so the script's wait for that process is real.
class StandInLauncher : public WindowControl {
public:
    StandInLauncher() {
        char sleep_program[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {sleep_program, seconds, nullptr};
        if (::posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~StandInLauncher() override { stop(); }
    void stop() override {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);  // no zombie: the script must see the process gone
        pid_ = 0;
        ++stops;
    }
    pid_t pid() const { return pid_; }
    int stops = 0;

private:
    pid_t pid_ = 0;
};

bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

class LinuxHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUELT_UPDATE_START_SEC", "1", 1);
        ::setenv("QUELT_UPDATE_WAIT_SEC", "20", 1);
    }
    void TearDown() override {
        ::unsetenv("QUELT_UPDATE_START_SEC");
        ::unsetenv("QUELT_UPDATE_WAIT_SEC");
    }

    // Runs check, download, prepare and hand-over with `new_build` as the server's Linux build.
    void update_to(UpdateFixture& f, const std::string& new_build) {
        f.world.builds["linux"] = new_build;
        f.start();
        UpdaterSetup setup = f.setup();
        setup.process_id = launcher.pid();
        ASSERT_GT(launcher.pid(), 0);
        AutoUpdater updater(setup, &launcher);
        const auto info = updater.check_for_updates();
        ASSERT_TRUE(info.has_value()) << f.log();
        const auto got = updater.download_update(*info);
        ASSERT_TRUE(got.file.has_value()) << f.log();
        downloaded = *got.file;
        const auto handover = updater.prepare_update(*got.file);
        ASSERT_TRUE(handover.has_value()) << f.log();
        // The script must wait for the launcher: nothing changes while it still runs.
        ASSERT_TRUE(updater.execute_update(*handover));
        EXPECT_EQ(launcher.stops, 1);
    }

    StandInLauncher launcher;
    stdfs::path downloaded;
};

TEST_F(LinuxHandOver, TheScriptReplacesTheProgramAndStartsTheNewOne) {
    UpdateFixture f;
    const std::string marker = (f.dir / "started").string();
    const std::string new_build = "#!/bin/sh\necho new >> \"" + marker + "\"\n";

    update_to(f, new_build);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(wait_for([&] { return test::read_text(marker) == "new\n"; }, std::chrono::seconds(20)))
        << "started: " << test::read_text(marker);
    EXPECT_EQ(test::read_text(f.program()), new_build);
    struct stat info {};
    ASSERT_EQ(::stat(f.program().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // Once the new program ran, the old one and the download go.
    EXPECT_TRUE(wait_for([&] { return !stdfs::exists(f.program().string() + ".old") && !stdfs::exists(downloaded); },
                         std::chrono::seconds(5)));
}

TEST_F(LinuxHandOver, ANewBuildThatDoesNotStartIsRolledBack) {
    UpdateFixture f;
    const std::string old_program = test::read_text(f.program());

    update_to(f, "#!/bin/sh\nexit 3\n");
    if (HasFatalFailure()) return;

    const std::string marker = (f.dir / "started").string();
    ASSERT_TRUE(wait_for([&] { return test::read_text(marker) == "old\n"; }, std::chrono::seconds(20)))
        << "started: " << test::read_text(marker);
    EXPECT_EQ(test::read_text(f.program()), old_program);
    EXPECT_FALSE(stdfs::exists(f.program().string() + ".old"));
}

}  // namespace
}  // namespace quelt
