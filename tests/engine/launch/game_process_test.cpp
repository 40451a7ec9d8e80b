/*
 * Starts small real programs to check that a game process runs in the given folder and gets its
 * arguments unchanged, and that a failed start throws.
 */
#include "engine/launch/game_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace quelt {
namespace {

// The shell creates the file before it writes, hence the extra pause after it appears; the wait
// gives up after about 5 seconds.
std::string wait_for_file(const std::filesystem::path& file) {
    for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return test::read_text(file);
}

TEST(GameProcess, RunsInItsFolderWithArgumentsTakenLiterally) {
    test::TempDir dir;
    // The text with the semicolon arrives as $1 and is printed, not run.
    start_game_process({"/bin/sh", "-c", "pwd > out.txt; printf '%s' \"$1\" >> out.txt", "sh", "a b; rm -rf /"}, dir.path());
    EXPECT_EQ(wait_for_file(dir / "out.txt"), dir.path().string() + "\na b; rm -rf /");
}

TEST(GameProcess, AProgramOrFolderThatCannotBeUsedIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(start_game_process({(dir / "no-java").string()}, dir.path()), std::system_error);
    EXPECT_THROW(start_game_process({"/bin/true"}, dir / "missing"), std::system_error);
    EXPECT_THROW(start_game_process({}, dir.path()), std::system_error);
}

}  // namespace
}  // namespace quelt
