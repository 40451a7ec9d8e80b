/*
 * Checks the step between a finished download and the replacement of the program: prepare_update
 * either gives back the command to start, or gives back nothing and logs why. The tests build
 * their own fixture and compare three results: the argument list, the files in the updater's work
 * folder and the text in the log. The fixture's server is not started, because only files, the
 * environment and the log matter here. The platform is a plain setup field, so the macOS and
 * Windows branches run on the same machine as the Linux one.
 */
#include "engine/updater/update_handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "update_fixture.h"

namespace quelt {
namespace {

using test::UpdateFixture;
namespace stdfs = std::filesystem;

// Keeps the setuid, setgid and sticky bits along with the permissions, so a stray one also breaks
// a comparison with 0755 or 0700. A path that cannot be read gives 0, which equals neither mode,
// so a missing file fails the check.
unsigned mode_of(const stdfs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The fixture's plain setup is one that prepare_update accepts, so the field a case changes is
// what causes the refusal.
TEST(UpdateHandOver, PrepareRefusesWhatCannotBeHandedOver) {
    struct Case {
        const char* what;
        std::function<void(UpdaterSetup&)> change;
        std::string logged;
    };
    // Stands before the table because some expected texts and lambdas take their paths from it,
    // and the lambdas hold it by reference while the loop runs.
    UpdateFixture f;
    const std::vector<Case> cases = {
        {"development build", [](UpdaterSetup& s) { s.packaged = false; },
         "Cannot apply update: running in development mode"},
        {"unknown platform", [](UpdaterSetup& s) { s.platform = "unknown"; },
         "Unsupported platform 'unknown'; cannot prepare update"},
        {"missing script", [&](UpdaterSetup& s) { s.script_root = f.dir / "nowhere"; },
         "Update script not found: " + (f.dir / "nowhere" / "linux_update.sh").string()},
        {"no bundle", [](UpdaterSetup& s) { s.platform = "macosx"; }, "Could not find .app bundle"},
        {"program folder not writable", [&](UpdaterSetup& s) { s.executable = f.dir / "gone" / "queltlauncher"; },
         "cannot be replaced by this user"},
        // Whoever runs it, root included, a program under /usr is the package manager's.
        {"program under /usr", [](UpdaterSetup& s) { s.executable = "/usr/bin/queltlauncher"; },
         "/usr/bin/queltlauncher lies under /usr: the system's package manager updates it"},
        {"AppImage under /usr", [](UpdaterSetup& s) { s.appimage_path = "/usr/local/lib/QueltLauncher.AppImage"; },
         "lies under /usr"},
        {"program listed by the package manager",
         [&](UpdaterSetup& s) {
             // The list file's name without ".list" is the package name expected in the log. The
             // match comes from the program's own path standing on a line of that list.
             s.package_db = f.dir / "dpkg-info";
             test::write_text(s.package_db / "queltlauncher:amd64.list", "/.\n/opt\n" + s.executable.string() + "\n");
         },
         "belongs to the package queltlauncher:amd64"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so a changed field does not reach the next one.
        UpdaterSetup setup = f.setup();
        c.change(setup);
        // No file is written at the build path, here or in the tests below. Preparation succeeds
        // there all the same, so the refusals here do not come from the absent build.
        EXPECT_FALSE(AutoUpdater(setup).prepare_update(f.dir / "new-build").has_value()) << c.what;
        EXPECT_NE(f.log().find(c.logged), std::string::npos) << c.what << "\n" << f.log();
    }
}

TEST(UpdateHandOver, AnAppImageInheritedFromAnotherProgramIsNeverReplaced) {
    UpdateFixture f;
    const stdfs::path other = f.dir / "Other.AppImage";
    test::write_text(other, "another program's image");
    // These pointers lead into the environment and may dangle after setenv, so the texts are
    // copied first. Later the pointers only tell whether a variable was set at all.
    const char* saved_image = std::getenv("APPIMAGE");
    const char* saved_dir = std::getenv("APPDIR");
    const std::string image_before = saved_image ? saved_image : "", dir_before = saved_dir ? saved_dir : "";
    ::setenv("APPIMAGE", other.c_str(), 1);
    ::setenv("APPDIR", (f.dir / "mount_Other").c_str(), 1);  // that program's mount, not ours

    // Has to run while both variables name the other program, since it reads the running process's
    // environment.
    const UpdaterSetup setup = UpdaterSetup::for_running_launcher(true);

    // Put back before the checks, so later tests in this process see the old environment. A
    // variable that was absent is removed again, not left behind as an empty text.
    saved_image ? ::setenv("APPIMAGE", image_before.c_str(), 1) : ::unsetenv("APPIMAGE");
    saved_dir ? ::setenv("APPDIR", dir_before.c_str(), 1) : ::unsetenv("APPDIR");
    EXPECT_FALSE(setup.appimage_path.has_value());
    // Without an AppImage path the executable itself is what gets replaced, so the other program's
    // image stays out of reach.
    EXPECT_NE(setup.program_to_replace(), other);
    EXPECT_EQ(setup.program_to_replace(), setup.executable);
    // The log gives the path with links resolved, and the temporary folder may itself lie behind a
    // link, hence canonical().
    EXPECT_NE(f.log().find("Ignoring APPIMAGE " + stdfs::canonical(other).string()), std::string::npos) << f.log();
}

TEST(UpdateHandOver, WorkFoldersOfEarlierUpdatesAreRemovedAtStart) {
    UpdateFixture f;
    const auto old_time = stdfs::file_time_type::clock::now() - std::chrono::hours(2);
    const stdfs::path stale = f.dir / "tmp" / "queltlauncher-update-AAAAAA";
    const stdfs::path recent = f.dir / "tmp" / "queltlauncher-update-BBBBBB";  // a hand-over may still use it
    const stdfs::path foreign = f.dir / "tmp" / "other-program-CCCCCC";
    for (const auto& folder : {stale, recent, foreign}) test::write_text(folder / "update-1", "build");
    // Set after the files are written, because creating an entry in a folder renews that folder's
    // time. In the other order the stale folder would look new and be kept.
    stdfs::last_write_time(stale, old_time);
    stdfs::last_write_time(foreign, old_time);
    // The link has the right name prefix and its target is two hours old, so it would pass both
    // tests if links were followed.
    stdfs::create_directory_symlink(foreign, f.dir / "tmp" / "queltlauncher-update-DDDDDD");

    AutoUpdater updater(f.setup());
    // One of four entries goes: the stale folder has both the prefix and the age. The recent one
    // is too new, the foreign one has another prefix, and the fourth is a link.
    EXPECT_EQ(updater.remove_earlier_work_dirs(), 1u);

    EXPECT_FALSE(stdfs::exists(stale));
    EXPECT_TRUE(stdfs::exists(recent / "update-1"));
    EXPECT_TRUE(stdfs::exists(foreign / "update-1"));  // a link's target is never followed
}

TEST(UpdateHandOver, LinuxStartsAPrivateCopyOfTheScriptWithAnArgumentList) {
    UpdateFixture f;
    UpdaterSetup setup = f.setup();
    // Names a shell would read as commands stay plain arguments.
    setup.executable = f.dir / "my \"apps\" $(touch pwned)" / "queltlauncher";
    stdfs::create_directories(setup.executable.parent_path());
    // With an AppImage set, the image takes the place of the executable as the program to replace,
    // so its path is the one expected in the arguments below.
    setup.appimage_path = f.dir / "Quelt Launcher.AppImage";
    AutoUpdater updater(setup);
    const stdfs::path build = f.dir / "new build; rm -rf ~";

    const auto handover = updater.prepare_update(build);

    ASSERT_TRUE(handover.has_value()) << f.log();
    const stdfs::path script = updater.work_dir() / "qvr_update.sh";
    // The order is what the script reads by position: new build, program to replace, process id.
    // Paths stand here without quotes, since each list entry is one argument whatever spaces or
    // semicolons it holds.
    EXPECT_EQ(handover->argv, (std::vector<std::string>{"/bin/sh", script.string(), build.string(),
                                                        setup.appimage_path->string(),
                                                        std::to_string(setup.process_id)}));
    EXPECT_EQ(test::read_text(script), test::read_text(setup.script_root / "linux_update.sh"));
    // The script can be read and run by others, but its folder is open to its owner alone, so
    // other ordinary users cannot reach or swap the script before it starts.
    EXPECT_EQ(mode_of(script), 0755u);
    EXPECT_EQ(mode_of(updater.work_dir()), 0700u);
    // The same command as one line of text, where the paths do need quotes.
    EXPECT_EQ(handover->command_text, "nohup \"" + script.string() + "\" \"" + build.string() + "\" \"" +
                                          setup.appimage_path->string() + "\" \"" +
                                          std::to_string(setup.process_id) + "\" > /dev/null 2>&1 &");
    EXPECT_NE(f.log().find("Update ready. Script: " + script.string()), std::string::npos);
}

TEST(UpdateHandOver, MacosHandsTheEnclosingBundleOver) {
    UpdateFixture f;
    UpdaterSetup setup = f.setup();
    setup.platform = "macosx";
    const stdfs::path bundle = f.dir / "Apps" / "QueltLauncher.app";
    // The executable lies three levels below the bundle, and the bundle has to be found by walking
    // up from it. Handing over the inner file would replace just a part of the application.
    setup.executable = bundle / "Contents" / "MacOS" / "QueltLauncher";
    stdfs::create_directories(setup.executable.parent_path());
    AutoUpdater updater(setup);
    const auto handover = updater.prepare_update(f.dir / "update-1.dmg");
    ASSERT_TRUE(handover.has_value()) << f.log();
    // An assertion, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(handover->argv.size(), 5u);
    EXPECT_EQ(handover->argv[1], (updater.work_dir() / "qvr_update.sh").string());
    EXPECT_EQ(handover->argv[3], bundle.string());
    EXPECT_EQ(test::read_text(handover->argv[1]), test::read_text(setup.script_root / "macos_update.sh"));
}

TEST(UpdateHandOver, WindowsStartFileHasTwoLinesWithTheProcessIdLast) {
    UpdateFixture f;
    UpdaterSetup setup = f.setup();
    setup.platform = "windows";
    setup.executable = f.dir / "100% launcher" / "QueltLauncher.exe";
    setup.process_id = 4242;
    AutoUpdater updater(setup);

    const auto handover = updater.prepare_update(f.dir / "update-1.exe");

    ASSERT_TRUE(handover.has_value()) << f.log();
    const stdfs::path start = updater.work_dir() / "qvr_start_update.bat";
    const stdfs::path script = updater.work_dir() / "qvr_update.bat";
    // The command names just the start file; the build, the program and the process id are written
    // inside that file instead.
    EXPECT_EQ(handover->argv, (std::vector<std::string>{"cmd.exe", "/c", start.string()}));
    // Within a batch file a single percent sign begins a variable, so it is doubled: the folder
    // "100% launcher" is written as "100%% launcher" and cmd reads it back with one sign. Lines
    // end in CR LF, and the number needs no quotes.
    EXPECT_EQ(test::read_text(start), "@echo off\r\ncall \"" + script.string() + "\" \"" +
                                          (f.dir / "update-1.exe").string() + "\" \"" +
                                          (f.dir / "100%% launcher" / "QueltLauncher.exe").string() + "\" 4242\r\n");
    EXPECT_EQ(test::read_text(script), test::read_text(setup.script_root / "windows_update.bat"));

    // cmd reads its files in the system's code page: a path it cannot spell fails the preparation.
    setup.executable = f.dir / "Лаунчер" / "QueltLauncher.exe";
    EXPECT_FALSE(AutoUpdater(setup).prepare_update(f.dir / "update-1.exe").has_value());
    EXPECT_NE(f.log().find("Failed to prepare Windows update: "), std::string::npos) << f.log();
}

}  // namespace
}  // namespace quelt
