/*
 * Exercises file replacement, clean-up and reading in real temporary folders, then JSON text on
 * values in memory. The file tests look at the folder afterwards as well as at the target, since a
 * leftover temporary would not show in the content. Clean-up is tried with the numbers of one live
 * and one ended process, so both outcomes are seen in a single pass.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sys/stat.h>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporaries) {
    test::TempDir dir;
    // The test does not create "sub", so the first write has to make the parent folder.
    auto target = dir / "sub" / "config.json";
    fs::write_file_atomic(target, "first");
    fs::write_file_atomic(target, "second");
    EXPECT_EQ(test::read_text(target), "second");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(target.parent_path())) { (void)e; ++entries; }
    // One entry after two writes means that neither left its temporary beside the target.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, OwnerOnlyFilesAreNotReadableByOthers) {
    test::TempDir dir;
    auto target = dir / "profiles.json";
    fs::write_file_atomic(target, "{}", /*owner_only=*/true);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailedReplaceLeavesTargetAndNoTemporary) {
    test::TempDir dir;
    // A folder in the target's place cannot be replaced by a file, even by root.
    auto target = dir / "versions.json";
    // Writing a file below the target makes the target itself a folder that is not empty.
    test::write_text(target / "keep.txt", "kept");
    EXPECT_THROW(fs::write_file_atomic(target, "new"), std::filesystem::filesystem_error);
    EXPECT_EQ(test::read_text(target / "keep.txt"), "kept");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1);
}

// A crash mid-download leaves a temporary file; the next run over the folder clears it, but never
// one that a running process (another install, this one) is still writing.
TEST(AtomicFile, StaleTemporariesOfEndedProcessesAreRemoved) {
    test::TempDir dir;
    pid_t ended = ::fork();
    // _exit skips the exit handlers and stream flushes the child inherited from the test runner.
    // The parent then reaps the child, as an unreaped process would still hold its number.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string mine = std::to_string(::getpid()), gone = std::to_string(ended);
    // These must stay: two carry the number of a running process (this one and process 1), the
    // others do not have exactly three numbers after the marker. The list is written in sorted
    // order for the comparison below.
    const std::vector<std::string> kept = {"b.jar.tmp-" + mine + "-3-4", "c.jar.tmp-1-2-3", "d.tmp-x", "e.jar",
                                           "f.jar.tmp-" + gone + "-1", "g.jar.tmp-" + gone + "-1-2-x"};
    for (const auto& name : kept) test::write_text(dir / name, "x");
    test::write_text(dir / ("a.jar.tmp-" + gone + "-1-2"), "half");
    test::write_text(dir / ("versions.json.tmp-" + gone + "-0-999999"), "half");
    EXPECT_EQ(fs::remove_stale_temporaries(dir.path()), 2u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // Directory iteration has no set order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, kept);
    // A folder that does not exist counts as nothing to clear, not as an error.
    EXPECT_EQ(fs::remove_stale_temporaries(dir / "missing"), 0u);
}

TEST(AtomicFile, ReadMissingGivesNoValueAndFolderThrows) {
    test::TempDir dir;
    // Absence is an ordinary answer given as an empty optional, while a path that exists but
    // cannot be read as a file throws.
    EXPECT_FALSE(fs::read_file(dir / "nope").has_value());
    EXPECT_THROW(fs::read_file(dir.path()), std::filesystem::filesystem_error);
}

TEST(JsonText, WritesIndentFourKeepsOrderAndChoosesEscaping) {
    json v = json::object();
    v["zeta"] = "Привіт";
    v["alpha"] = nullptr;
    v["list"] = json::array();
    // "zeta" stays before "alpha", which shows insertion order and not sorting by key. The empty
    // list takes no line break inside.
    EXPECT_EQ(dump_json_file(v), "{\n    \"zeta\": \"Привіт\",\n    \"alpha\": null,\n    \"list\": []\n}");
    auto escaped = dump_json_file(v, NonAscii::Escape);
    // Cutting at the first comma leaves just the opening brace and the first member.
    EXPECT_EQ(escaped.substr(0, escaped.find(',')),
              "{\n    \"zeta\": \"\\u041f\\u0440\\u0438\\u0432\\u0456\\u0442\"");
}

TEST(JsonText, RejectsTrailingTextNonObjectsAndBadUtf8) {
    EXPECT_FALSE(parse_json("{\"a\": 1} trailing").has_value());
    EXPECT_FALSE(parse_json_object("[1, 2]").has_value());
    // The bytes 0xff and 0xfe never occur in UTF-8, so this fails although the JSON around them is
    // well formed.
    EXPECT_FALSE(parse_json_object("{\"a\": \"\xff\xfe\"}").has_value());
    EXPECT_TRUE(parse_json_object("{\"a\": 1}").has_value());
}

}  // namespace
}  // namespace quelt
