#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/text/json_text.h"
#include "engine/settings/game_dir_move.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::files_below;
using test::read_text;
using test::write_text;

// A game folder as a player's launcher leaves it: settings naming a Java inside it, profiles
// readable by their owner only, a version list whose record points at its own folder, the shared
// tree, a version's folder with a world and mods, and a file of the player's outside our names.
void fill_game_dir(const stdfs::path& dir) {
    const std::string java = (dir / "runtime" / "java-17" / "bin" / "java").string();
    write_text(dir / "config.json", dump_json_file(json{{"lang", "uk_UA"}, {"java_versions", json::array({json{{"Java 17", java}}})}}));
    write_text(dir / "profiles.json", dump_json_file(json{{"Steve", {{"name", "Steve"}, {"access_token", "offline"}}}}));
    stdfs::permissions(dir / "profiles.json", stdfs::perms::owner_read | stdfs::perms::owner_write);
    write_text(dir / "versions.json",
               dump_json_file(json{{"Світ", {{"name", "Світ"}, {"client", "fabric"}, {"path", (dir / "games" / "Svit").string()}}},
                                   {"Old", {{"name", "Old"}, {"path", "games/old"}}}}));
    write_text(dir / "versions" / "1.20.1" / "1.20.1.json", "{\"id\": \"1.20.1\"}");
    write_text(dir / "libraries" / "org" / "lib.jar", std::string("PK\x03\x04\x00\xff", 6));
    write_text(dir / "assets" / "indexes" / "5.json", "{}");
    write_text(dir / "runtime" / "java-17" / "bin" / "java", "#!/bin/sh\n");
    write_text(dir / "games" / "Svit" / "saves" / "World" / "level.dat", "world bytes");
    write_text(dir / "games" / "Svit" / "mods" / "sodium.jar", "mod bytes");
    write_text(dir / "games" / "old" / "options.txt", "fov:90");
    write_text(dir / "screenshots-of-mine" / "a.png", "not the launcher's");
}

// Moving there and back again keeps every file with its bytes; on the way the lists point at the
// folder they are in, and what is not the launcher's stays where it was.
TEST(GameDirMove, MovingThereAndBackKeepsEveryFile) {
    test::TempDir root;
    const stdfs::path old_dir = root / "minecraft";
    const stdfs::path new_dir = root / "elsewhere" / "game";
    fill_game_dir(old_dir);
    const auto before = files_below(old_dir);

    std::vector<std::pair<size_t, size_t>> steps;
    const CarryReport there = carry_game_dir(old_dir, new_dir, CarryMode::Move,
                                             [&steps](size_t done, size_t total) { steps.emplace_back(done, total); });
    EXPECT_TRUE(there.kept.empty());
    EXPECT_EQ(there.carried.size(), launcher_game_entries().size());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, steps.back().second);
    EXPECT_EQ(files_below(old_dir), (std::map<std::string, std::string>{{"screenshots-of-mine/a.png", "not the launcher's"}}));

    const auto moved = files_below(new_dir);
    for (const auto& [file, bytes] : before) {
        if (file.starts_with("screenshots-of-mine")) continue;
        ASSERT_TRUE(moved.count(file)) << file;
        if (file != "config.json" && file != "versions.json") {
            EXPECT_EQ(moved.at(file), bytes) << file;
        }
    }
    const json versions = parse_json(moved.at("versions.json")).value();
    EXPECT_EQ(versions["Світ"]["path"], (stdfs::weakly_canonical(new_dir) / "games" / "Svit").string());
    EXPECT_EQ(versions["Old"]["path"], "games/old");
    const json config = parse_json(moved.at("config.json")).value();
    EXPECT_EQ(config["java_versions"][0]["Java 17"], (stdfs::weakly_canonical(new_dir) / "runtime" / "java-17" / "bin" / "java").string());
    struct stat info {};
    ASSERT_EQ(::stat((new_dir / "profiles.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const CarryReport back = carry_game_dir(new_dir, old_dir, CarryMode::Move);
    EXPECT_TRUE(back.kept.empty());
    EXPECT_EQ(files_below(old_dir), before);
    EXPECT_TRUE(files_below(new_dir).empty());
}

// A copy leaves the old folder as it was, and never overwrites what the new folder has: those files
// stay and are named. Folders merge.
TEST(GameDirMove, CopyMergesAndNeverOverwrites) {
    test::TempDir root;
    const stdfs::path old_dir = root / "minecraft";
    const stdfs::path new_dir = root / "other";
    fill_game_dir(old_dir);
    write_text(new_dir / "profiles.json", "{\"Alex\": {}}");
    write_text(new_dir / "games" / "Svit" / "saves" / "World" / "level.dat", "their world");
    write_text(new_dir / "games" / "Theirs" / "options.txt", "theirs");
    const auto before = files_below(old_dir);

    const CarryReport report = carry_game_dir(old_dir, new_dir, CarryMode::Copy);
    EXPECT_EQ(report.kept, (std::vector<std::string>{"games/Svit/saves/World/level.dat", "profiles.json"}));
    EXPECT_EQ(files_below(old_dir), before);
    const auto copied = files_below(new_dir);
    EXPECT_EQ(copied.at("profiles.json"), "{\"Alex\": {}}");
    EXPECT_EQ(copied.at("games/Svit/saves/World/level.dat"), "their world");
    EXPECT_EQ(copied.at("games/Svit/mods/sodium.jar"), "mod bytes");
    EXPECT_EQ(copied.at("games/Theirs/options.txt"), "theirs");
    EXPECT_EQ(copied.at("libraries/org/lib.jar"), before.at("libraries/org/lib.jar"));
}

// A file that cannot be carried (here a pipe, late in the walk) fails the move after much was
// already across: the old folder is whole again and the new one holds only what it had.
TEST(GameDirMove, AFailureMidwayLeavesBothFoldersAsTheyWere) {
    test::TempDir root;
    const stdfs::path old_dir = root / "minecraft";
    const stdfs::path new_dir = root / "other";
    fill_game_dir(old_dir);
    ASSERT_EQ(::mkfifo((old_dir / "games" / "Svit" / "zz_pipe").c_str(), 0600), 0);
    write_text(new_dir / "games" / "Theirs" / "options.txt", "theirs");  // "games" is merged, so copied
    const auto old_before = files_below(old_dir);
    const auto new_before = files_below(new_dir);

    for (CarryMode mode : {CarryMode::Move, CarryMode::Copy}) {
        EXPECT_ANY_THROW(carry_game_dir(old_dir, new_dir, mode));
        EXPECT_EQ(files_below(old_dir), old_before);
        EXPECT_EQ(files_below(new_dir), new_before);
        EXPECT_TRUE(stdfs::is_fifo(old_dir / "games" / "Svit" / "zz_pipe"));
        EXPECT_FALSE(stdfs::exists(new_dir / "versions"));
    }
}

TEST(GameDirMove, OverlappingFoldersAreRefusedBeforeAnythingMoves) {
    test::TempDir root;
    const stdfs::path dir = root / "minecraft";
    fill_game_dir(dir);
    const auto before = files_below(dir);
    for (const stdfs::path& target : {dir, dir / "games" / "new", dir / ".", root / "minecraft" / "versions" / ".."}) {
        EXPECT_THROW(carry_game_dir(dir, target, CarryMode::Move), CarryRefused) << target;
    }
    // A folder beside the launcher's entries is fine: nothing is carried into itself.
    EXPECT_NO_THROW(carry_game_dir(dir, dir / "saved-elsewhere", CarryMode::Copy));
    EXPECT_EQ(files_below(dir / "saved-elsewhere").size(), before.size() - 1);
    EXPECT_TRUE(has_launcher_files(dir));
    EXPECT_FALSE(has_launcher_files(root / "empty"));
}

}  // namespace
}  // namespace quelt
