// The whole update on Linux against the mirror: check, download, prepare, and the real hand-over
// script replacing a stand-in program file once the "launcher" has ended, then starting the new
// one and keeping the old one until the new one reports that it started. Also the script alone,
// killed between its steps.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
    // A fresh process to stand in for the next launcher.
    void restart() {
        stop();
        stops = 0;
        char sleep_program[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {sleep_program, seconds, nullptr};
        if (::posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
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

// A stand-in build that writes `word` to `marker` and reports that it started, as the launcher does.
std::string starting_build(const std::string& marker, const std::string& word) {
    return "#!/bin/sh\necho " + word + " >> \"" + marker + "\"\n: > \"$" + UPDATE_STARTED_MARK_ENV + "\"\n";
}

unsigned mode_of(const stdfs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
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
    const std::string new_build = starting_build(marker, "new");

    update_to(f, new_build);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(wait_for([&] { return test::read_text(marker) == "new\n"; }, std::chrono::seconds(20)))
        << "started: " << test::read_text(marker);
    EXPECT_EQ(test::read_text(f.program()), new_build);
    struct stat info {};
    ASSERT_EQ(::stat(f.program().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // Once the new program reported its start, the old one and the whole work folder go.
    EXPECT_TRUE(wait_for([&] { return !stdfs::exists(f.program().string() + ".old") &&
                                      !stdfs::exists(downloaded.parent_path()); },
                         std::chrono::seconds(5)));
}

TEST_F(LinuxHandOver, ANewBuildThatDoesNotReportItsStartIsRolledBack) {
    // One that fails at once, one that ends well without reporting, and one that keeps running
    // without ever reporting (it is stopped): the old program comes back for each.
    for (const std::string& ending : {std::string("exit 3"), std::string("exit 0"), std::string("exec sleep 30")}) {
        SCOPED_TRACE(ending);
        UpdateFixture f;
        const std::string old_program = test::read_text(f.program());
        const stdfs::path pid_file = f.dir / "new.pid";
        launcher.restart();

        update_to(f, "#!/bin/sh\necho $$ > \"" + pid_file.string() + "\"\n" + ending + "\n");
        if (HasFatalFailure()) return;

        const std::string marker = (f.dir / "started").string();
        ASSERT_TRUE(wait_for([&] { return test::read_text(marker) == "old\n"; }, std::chrono::seconds(20)))
            << "started: " << test::read_text(marker);
        EXPECT_EQ(test::read_text(f.program()), old_program);
        EXPECT_FALSE(stdfs::exists(f.program().string() + ".old"));
        const pid_t new_pid = std::atoi(test::read_text(pid_file).c_str());
        ASSERT_GT(new_pid, 0) << "the new build never ran";
        EXPECT_TRUE(wait_for([&] { return ::kill(new_pid, 0) != 0; }, std::chrono::seconds(5)))
            << "the silent new build still runs";
    }
}

// Runs the hand-over script from `work` to its end, for a launcher that has already ended;
// `kill_after` names the step after which it dies as if killed. Answers the wait status.
int run_script(const stdfs::path& work, const stdfs::path& build, const stdfs::path& program,
               const std::string& kill_after) {
    pid_t ended = 0;
    char true_program[] = "/bin/true";
    char* true_argv[] = {true_program, nullptr};
    if (::posix_spawn(&ended, "/bin/true", nullptr, nullptr, true_argv, environ) != 0) return -1;
    ::waitpid(ended, nullptr, 0);

    std::vector<std::string> args = {"/bin/sh", (work / "qvr_update.sh").string(), build.string(), program.string(),
                                     std::to_string(ended)};
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "QUELT_UPDATE_START_SEC=5", "QUELT_UPDATE_KILL_AFTER=" + kill_after};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(LinuxHandOverScript, KilledBetweenItsStepsItLeavesTheProgramWholeAndALaterRunFinishes) {
    struct Step {
        const char* name;
        bool new_in_place;  // whether the program is the new build once the script died there
    };
    for (const auto& step : {Step{"waited", false}, Step{"staged", false}, Step{"backup", false},
                             Step{"swapped", true}}) {
        SCOPED_TRACE(step.name);
        test::TempDir dir;
        const stdfs::path program = dir / "app" / "queltlauncher";
        const std::string marker = (dir / "ran").string();
        const std::string old_program = starting_build(marker, "old");
        const std::string new_program = starting_build(marker, "new");
        test::write_text(program, old_program);
        stdfs::permissions(program, stdfs::perms(0755));
        const stdfs::path work = dir / "queltlauncher-update-test";
        test::write_text(work / "update-1", new_program);
        stdfs::copy_file(stdfs::path(QUELT_ASSETS_DIR) / "updater" / "linux_update.sh", work / "qvr_update.sh");

        const int killed = run_script(work, work / "update-1", program, step.name);

        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
        EXPECT_EQ(test::read_text(program), step.new_in_place ? new_program : old_program);
        EXPECT_EQ(mode_of(program), 0755u);
        EXPECT_EQ(test::read_text(marker), "") << "nothing was started";

        const int finished = run_script(work, work / "update-1", program, "");

        ASSERT_TRUE(WIFEXITED(finished) && WEXITSTATUS(finished) == 0) << finished;
        EXPECT_EQ(test::read_text(program), new_program);
        EXPECT_EQ(test::read_text(marker), "new\n");
        EXPECT_FALSE(stdfs::exists(program.string() + ".old"));
        EXPECT_FALSE(stdfs::exists(program.string() + ".new"));
        EXPECT_FALSE(stdfs::exists(work));
    }
}

}  // namespace
}  // namespace quelt
