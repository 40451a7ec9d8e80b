/*
 * Checks copying a file over a target, both when it works and when it cannot. Content alone would
 * miss a leftover temporary, so each test also counts the files in its whole folder tree. Failures
 * are provoked at both ends, with an absent source and with a target that cannot be replaced.
 */
#include "base/fs/copy_into_place.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_dir.h"

namespace quelt::fs {
namespace {

namespace stdfs = std::filesystem;
using quelt::test::TempDir;

size_t files_below(const stdfs::path& folder) {
    size_t count = 0;
    // Folders add 0, so the totals below do not depend on how many parents were made.
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

TEST(CopyIntoPlace, ReplacesTheTargetKeepingTheSourceTime) {
    TempDir dir;
    test::write_text(dir / "from/sodium.jar", "new content");
    // A time 30 days back cannot be mistaken for the moment of the copy.
    const auto old_time = stdfs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    stdfs::last_write_time(dir / "from/sodium.jar", old_time);
    test::write_text(dir / "to/sodium.jar", "old");

    copy_into_place(dir / "from/sodium.jar", dir / "to/sodium.jar");
    EXPECT_EQ(test::read_text(dir / "to/sodium.jar"), "new content");
    EXPECT_EQ(stdfs::last_write_time(dir / "to/sodium.jar"), old_time);

    copy_into_place(dir / "from/sodium.jar", dir / "fresh/deep/sodium.jar");  // parents are made
    EXPECT_EQ(test::read_text(dir / "fresh/deep/sodium.jar"), "new content");
    // The source and its two copies make three.
    EXPECT_EQ(files_below(dir.path()), 3u) << "no temporary copy stays";
}

TEST(CopyIntoPlace, FailureLeavesTheTargetAndNoTemporary) {
    TempDir dir;
    test::write_text(dir / "to/sodium.jar", "old");
    EXPECT_THROW(copy_into_place(dir / "absent.jar", dir / "to/sodium.jar"), stdfs::filesystem_error);
    // A folder in the target's place cannot be replaced by a file.
    test::write_text(dir / "from.jar", "new");
    // The inner folder keeps the target from being empty, and an empty tree of folders adds
    // nothing to the count.
    stdfs::create_directories(dir / "to/taken.jar/inside");
    EXPECT_THROW(copy_into_place(dir / "from.jar", dir / "to/taken.jar"), stdfs::filesystem_error);
    EXPECT_EQ(test::read_text(dir / "to/sodium.jar"), "old");
    // The two files are from.jar and to/sodium.jar, both written by the test itself.
    EXPECT_EQ(files_below(dir.path()), 2u);
}

}  // namespace
}  // namespace quelt::fs
