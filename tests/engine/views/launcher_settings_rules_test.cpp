/*
 * Checks how text typed into the launcher's settings becomes a stored value: a memory amount, or a
 * game folder with the override to save. Both functions answer with a variant, so the tests first
 * look at which kind of answer came back. The folder tests work on a real temporary folder,
 * because resolving a path also creates it.
 */
#include <gtest/gtest.h>

#include "engine/views/launcher_settings_rules.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

TEST(LauncherSettingsRules, DefaultMemoryIsAWholeNumberOfOneOrMore) {
    // Blank text is a request to drop the setting, not an error.
    EXPECT_TRUE(std::holds_alternative<RamRemove>(parse_ram_setting("  ")));
    EXPECT_EQ(std::get<long long>(parse_ram_setting(" 8 ")), 8);
    // The last text is too large for a long long and must be refused, not wrapped or cut down.
    for (const std::string bad : {"0", "00", "-2", "2.5", "8G", "abc", "99999999999999999999"}) {
        EXPECT_TRUE(std::holds_alternative<RamInvalid>(parse_ram_setting(bad))) << bad;
    }
}

class GameDirTest : public ::testing::Test {
protected:
    // For paths that must resolve. On an error it records the key first, then std::get throws and
    // ends the test.
    GameDirChoice choose(const std::string& text) {
        auto result = resolve_game_dir(text, app_, home_);
        if (auto* error = std::get_if<GameDirError>(&result)) ADD_FAILURE() << text << ": " << error->key;
        return std::get<GameDirChoice>(result);
    }
    test::TempDir dir_;
    // Resolved up front, since results come back with links resolved. dir_ must stay declared
    // above these two, which are built from it.
    stdfs::path app_ = stdfs::canonical(dir_.path()) / "app";
    stdfs::path home_ = stdfs::canonical(dir_.path()) / "home";
};

TEST_F(GameDirTest, OverrideIsRelativeInsideTheLauncherFolderAbsoluteOutsideAndNoneForTheDefault) {
    stdfs::create_directories(app_);
    auto relative = choose(" worlds ");
    EXPECT_EQ(relative.override_value, "worlds");
    EXPECT_EQ(relative.absolute, app_ / "worlds");
    EXPECT_TRUE(stdfs::is_directory(app_ / "worlds"));

    EXPECT_EQ(choose("nested/deeper/").override_value, "nested/deeper");
    EXPECT_EQ(choose("").override_value, std::nullopt);
    // The default is the minecraft folder inside the launcher's. Naming it in full or by a detour
    // stores no override, just like empty text.
    EXPECT_EQ(choose((app_ / "minecraft").string()).override_value, std::nullopt);
    EXPECT_EQ(choose("./minecraft/../minecraft").override_value, std::nullopt);

    auto outside = choose((dir_.path() / "elsewhere").string());
    EXPECT_EQ(outside.override_value, (stdfs::canonical(dir_.path()) / "elsewhere").string());
    // The tilde stands for the home folder passed in, not that of the user running the test.
    EXPECT_EQ(choose("~/games").absolute, home_ / "games");
    EXPECT_EQ(choose("~/games").override_value, (home_ / "games").string());
}

TEST_F(GameDirTest, LinksAreResolvedAndFailuresNamed) {
    stdfs::create_directories(app_);
    stdfs::create_directories(dir_.path() / "real");
    stdfs::create_directory_symlink(dir_.path() / "real", app_ / "link");
    EXPECT_EQ(choose("link").absolute, stdfs::canonical(dir_.path() / "real"));

    test::write_text(app_ / "a_file", "x");
    // A file blocks the path, once as a parent and once as the target itself; both give the same
    // key.
    auto blocked = resolve_game_dir("a_file/sub", app_, home_);
    ASSERT_TRUE(std::holds_alternative<GameDirError>(blocked));
    EXPECT_EQ(std::get<GameDirError>(blocked).key, "directory_create_failed");
    auto file_itself = resolve_game_dir("a_file", app_, home_);
    ASSERT_TRUE(std::holds_alternative<GameDirError>(file_itself));
    EXPECT_EQ(std::get<GameDirError>(file_itself).key, "directory_create_failed");
}

}  // namespace
}  // namespace quelt
