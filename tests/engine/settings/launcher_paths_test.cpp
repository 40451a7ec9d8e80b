/*
 * Checks how the launcher settles its folders: the base folder from environment variables or the
 * running executable, the game folder from JSON files under that base, and the per-user data
 * folder. The detection tests change the real process environment through EnvGuard and compare the
 * answer with folders made in a TempDir. appimage_origin and for_app_dir take their inputs as
 * arguments instead, so tables of cases can vary mount lists and override files without touching
 * the environment. Expected paths are often made canonical first, because the temporary folder may
 * itself be reached through a symbolic link.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/settings/launcher_paths.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // The old value is recorded at the first change of a name, so a test may set one variable
    // several times and still get back what was there before. Null clears the variable, while an
    // empty string leaves it set but empty.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            // getenv points into the environment itself, so the text is copied before setenv can
            // change it. A variable that was not set is kept as nullopt, which the destructor
            // turns back into unsetenv.
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1); else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(LauncherPaths, BaseComesFromAppBaseThenAppImageThenExecutable) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "base");
    test::write_text(dir / "image" / "Quelt.AppImage", "");
    EnvGuard env;

    env.set("QVR_APP_BASE", (dir / "base").c_str());
    env.set("APPIMAGE", (dir / "image" / "Quelt.AppImage").c_str());
    EXPECT_EQ(LauncherPaths::detect_app_dir(), std::filesystem::canonical(dir / "base"));

    env.set("QVR_APP_BASE", "");  // empty counts as unset
    // This program as if it ran from the image's mount: APPDIR holds its executable.
    env.set("APPDIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str());
    EXPECT_EQ(LauncherPaths::detect_app_dir(), std::filesystem::canonical(dir / "image"));

    // An image inherited from the program that started this one is not this program's base.
    env.set("APPDIR", (dir / "mount_Other").c_str());
    EXPECT_NE(LauncherPaths::detect_app_dir(), std::filesystem::canonical(dir / "image"));

    // QVR_APP_BASE is still empty, so without APPIMAGE the executable decides. Where that lies
    // depends on the build, so the checks ask for an existing folder that is not the image's.
    env.set("APPIMAGE", nullptr);
    auto exe_based = LauncherPaths::detect_app_dir();
    EXPECT_TRUE(std::filesystem::is_directory(exe_based));
    EXPECT_NE(exe_based, std::filesystem::canonical(dir / "image"));
}

TEST(LauncherPaths, AppImageCountsOnlyWhenThisProgramRunsFromIt) {
    test::TempDir temp;
    const std::filesystem::path dir = std::filesystem::canonical(temp.path());
    test::write_text(dir / "Quelt.AppImage", "");
    test::write_text(dir / "Other App.AppImage", "");
    const std::string image = (dir / "Quelt.AppImage").string();
    const std::filesystem::path mount = dir / "mount_Quelt";
    const std::filesystem::path exe = mount / "usr" / "bin" / "queltlauncher";
    std::filesystem::create_directories(exe.parent_path());
    const std::string real_image = std::filesystem::canonical(image).string();
    // Builds two lines in the format of /proc/self/mountinfo: the fifth field is the mount point,
    // and the type and source follow the lone dash. The root mount comes first and also contains
    // the executable, so a lookup has to prefer the deeper mount at the given path.
    auto mountinfo = [&](const std::string& source, const std::string& type, const std::filesystem::path& at) {
        return "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
               "87 22 0:52 / " + at.string() + " ro,nosuid - " + type + " " + source + " ro\n";
    };
    struct Case {
        const char* what;
        std::string appdir;
        std::string mounts;
        bool counts;
    };
    // The root as APPDIR is a parent of any absolute path, so a bare prefix test would wrongly
    // accept it. A mount may name the image in its source or in its type: "fuse.Quelt.AppImage"
    // counts even though the source is just "Quelt".
    const std::vector<Case> cases = {
        {"executable under APPDIR", mount.string(), "", true},
        {"APPDIR of another program", (dir / "mount_Other").string(), "", false},
        {"no APPDIR, no mount", "", "", false},
        {"APPDIR is the root", "/", "", false},
        {"on a mount of the image", "", mountinfo(real_image, "fuse.squashfuse", mount), true},
        {"on a mount typed after the image", "", mountinfo("Quelt", "fuse.Quelt.AppImage", mount), true},
        {"on the mount of another image", "", mountinfo((dir / "Other App.AppImage").string(), "fuse.Other", mount),
         false},
        {"the image's mount elsewhere", "", mountinfo(real_image, "fuse.Quelt.AppImage", dir / "elsewhere"), false},
    };
    for (const auto& c : cases) {
        const auto origin = appimage_origin(image, c.appdir, exe, c.mounts);
        EXPECT_EQ(origin.image.has_value(), c.counts) << c.what;
        // A refused image must leave a reason that names its full path.
        if (c.counts) EXPECT_EQ(*origin.image, std::filesystem::path(real_image)) << c.what;
        else EXPECT_NE(origin.ignored_because.find("APPIMAGE " + real_image), std::string::npos) << c.what;
    }
    // Mount points with blanks are written escaped.
    const std::filesystem::path spaced = dir / "mount Quelt";
    // The doubled backslash puts the four characters \040 in the text, octal for 32, the blank.
    // Unescaped, the blank would split the mount point into two fields.
    const std::string escaped = (dir / "mount\\040Quelt").string();
    EXPECT_TRUE(appimage_origin(image, "", spaced / "queltlauncher",
                                "87 22 0:52 / " + escaped + " ro - fuse.Quelt.AppImage Quelt ro\n")
                    .image.has_value());
    // Without an image path there is nothing to accept, even though APPDIR does hold the
    // executable.
    EXPECT_FALSE(appimage_origin("", mount.string(), exe, "").image.has_value());
}

TEST(LauncherPaths, HomeIsExpandedInAppBase) {
    test::TempDir home;
    std::filesystem::create_directories(home / "quelt");
    EnvGuard env;
    env.set("HOME", home.path().c_str());
    env.set("QVR_APP_BASE", "~/quelt");
    EXPECT_EQ(LauncherPaths::detect_app_dir(), std::filesystem::canonical(home / "quelt"));
}

struct OverrideCase {
    const char* name;
    const char* override_file;  // nullptr: no file
    const char* legacy_file;    // nullptr: no file
    const char* expected;       // relative to the base folder
};

class OverrideRules : public ::testing::TestWithParam<OverrideCase> {};

// The new file in the base is asked first, then config.json inside the default game folder. No
// case creates the folder it expects, so the paths must be worked out without needing them to
// exist.
TEST_P(OverrideRules, GameFolderFollowsTheFirstUsableOverride) {
    const auto& c = GetParam();
    test::TempDir dir;
    auto base = std::filesystem::canonical(dir.path());
    if (c.override_file) test::write_text(base / ".queltlauncher-paths.json", c.override_file);
    if (c.legacy_file) test::write_text(base / "minecraft" / "config.json", c.legacy_file);
    auto paths = LauncherPaths::for_app_dir(base);
    EXPECT_EQ(paths.minecraft_dir, base / c.expected);
    EXPECT_EQ(paths.games_dir, base / c.expected / "games");
}

// For "dot_dot_is_resolved", base/a/../b becomes base/b and the games folder base/b/games, though
// no folder "a" exists. Blank or broken text falls through to the older file. The last argument
// names each case by its first field, so those names must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideRules,
    ::testing::Values(
        OverrideCase{"none", nullptr, nullptr, "minecraft"},
        OverrideCase{"relative", R"({"minecraft_game_dir": "games_here"})", nullptr, "games_here"},
        OverrideCase{"trimmed", R"({"minecraft_game_dir": "  inner  "})", nullptr, "inner"},
        OverrideCase{"blank_falls_to_legacy", R"({"minecraft_game_dir": "   "})",
                     R"({"minecraft_game_dir": "legacy"})", "legacy"},
        OverrideCase{"broken_falls_to_legacy", "{not json", R"({"minecraft_game_dir": "legacy"})", "legacy"},
        OverrideCase{"array_is_no_value", "[1]", nullptr, "minecraft"},
        OverrideCase{"number_is_no_value", R"({"minecraft_game_dir": 5})", nullptr, "minecraft"},
        OverrideCase{"override_wins", R"({"minecraft_game_dir": "first"})",
                     R"({"minecraft_game_dir": "legacy"})", "first"},
        OverrideCase{"dot_dot_is_resolved", R"({"minecraft_game_dir": "a/../b"})", nullptr, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LauncherPaths, AbsoluteOverrideIsTakenAsIs) {
    test::TempDir dir, elsewhere;
    auto base = std::filesystem::canonical(dir.path());
    test::write_text(base / ".queltlauncher-paths.json",
                     std::string(R"({"minecraft_game_dir": ")") + elsewhere.path().string() + "\"}");
    EXPECT_EQ(LauncherPaths::for_app_dir(base).minecraft_dir, std::filesystem::canonical(elsewhere.path()));
}

}  // namespace
}  // namespace quelt

namespace quelt {
namespace {

TEST(LauncherPaths, OnlyASystemWideInstallKeepsItsDataPerUser) {
    test::TempDir dir;
    EnvGuard env;
    env.set("XDG_DATA_HOME", (dir / "data").c_str());
    EXPECT_EQ(per_user_data_dir(), dir / "data" / "QueltLauncher");
    env.set("XDG_DATA_HOME", "relative/data");  // not absolute: ignored, as the XDG rules say
    // HOME must be set here too, because the fallback is built from it and would otherwise point
    // into the real home folder.
    env.set("HOME", (dir / "home").c_str());
    EXPECT_EQ(per_user_data_dir(), dir / "home" / ".local" / "share" / "QueltLauncher");

    // An unpacked archive the user can write keeps its data beside the program, as a build does.
    std::filesystem::create_directories(dir / "unpacked" / "bin");
    EXPECT_FALSE(system_install_base(dir / "unpacked" / "bin").has_value());
    std::filesystem::create_directories(dir / "unpacked" / "share" / "queltlauncher");
    EXPECT_FALSE(system_install_base(dir / "unpacked" / "bin").has_value());
}

}  // namespace
}  // namespace quelt
