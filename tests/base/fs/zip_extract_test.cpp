/*
 * Exercises the name checks and the extraction code with archives built on the spot, so member
 * names that ordinary tools would refuse to write can be tried. make_zip writes the archive into a
 * temporary folder, extract_zip unpacks it, and the tests compare the returned report with what is
 * really on disk. Two outcomes are kept apart: a member whose name or path leads outside is
 * skipped with a reason while the rest goes on, whereas a broken archive, an exceeded limit or a
 * refusal by the file system ends the call with ZipError.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "support/temp_dir.h"

namespace quelt::fs {
namespace {

// Builds an archive with exactly the member names given, hostile ones included.
void make_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& members,
              const std::vector<std::string>& links = {}) {
    // The ASSERT_ macros return from the function they stand in, so this helper has to return
    // void; a failure ends the helper but not the test that called it.
    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the path exists, which lets a test call
    // this twice with one path and not find the earlier members again.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : members) {
        // The last argument 0 leaves the buffer owned by the caller. libzip reads it only in
        // zip_close, so data must refer to the strings inside members and not to copies local to
        // the loop.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << name;
        // On Unix the upper 16 bits of the external attributes hold the file mode, and 0120777 is
        // a symbolic link with full permissions. The member's data is then the link's target,
        // "/etc" in the test below.
        if (std::find(links.begin(), links.end(), name) != links.end())
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    // libzip puts the archive on disk only here, so a test must not read the path before this has
    // succeeded.
    ASSERT_EQ(zip_close(archive), 0);
}

// Keeps the order of the report, so comparing with a literal list also checks that members are
// reported in archive order.
std::vector<std::string> skipped_names(const ExtractReport& report) {
    std::vector<std::string> names;
    for (const auto& s : report.skipped) names.push_back(s.name);
    return names;
}

TEST(ConfinedPath, RefusesEveryWayOut) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Dots matter only as a whole path component: "a..b/c.." is an ordinary name, while
    // "a/../../x" goes one down and two up and ends above the start. Drive letters and backslashes
    // are refused on every platform, although on Linux they are legal characters in a file name.
    const Case cases[] = {{"a/b.txt", true},       {"./a/./b", true},     {"a..b/c..", true},
                          {"", false},             {"/etc/passwd", false}, {"../x", false},
                          {"a/../../x", false},    {"a/..", false},       {"C:/Windows/x", false},
                          {"c:x", false},          {"a\\..\\x", false},   {"\\\\server\\share", false}};
    // unsafe_reason returns an empty optional for an acceptable name, hence the negation.
    for (const auto& c : cases) EXPECT_EQ(!unsafe_reason(c.name).has_value(), c.safe) << c.name;
    // "." components are dropped while joining, so the result compares equal to the plain path.
    EXPECT_EQ(*confined_path("/root", "./a/./b"), std::filesystem::path("/root/a/b"));
}

TEST(ZipExtract, HostileMembersNeverLeaveTheFolder) {
    test::TempDir dir;
    auto archive = dir / "evil.zip";
    // One harmless member comes first, to show that refusing the others does not stop the
    // extraction.
    make_zip(archive, {{"good/native.so", "ELF"},
                       {"../escaped.txt", "x"},
                       {"a/../../escaped2.txt", "x"},
                       {"/tmp/absolute-escape.txt", "x"},
                       {"C:/drive.txt", "x"},
                       {"..\\backslash.txt", "x"},
                       {"link", "/etc"}},
             {"link"});
    // Neither folder exists yet, so the extraction has to create both levels.
    auto target = dir / "out" / "natives";
    auto report = extract_zip(archive, target);
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(test::read_text(target / "good" / "native.so"), "ELF");
    EXPECT_EQ(skipped_names(report), (std::vector<std::string>{"../escaped.txt", "a/../../escaped2.txt",
                                                               "/tmp/absolute-escape.txt", "C:/drive.txt",
                                                               "..\\backslash.txt", "link"}));
    for (const auto& s : report.skipped) EXPECT_FALSE(s.reason.empty());
    // Joined to out/natives, "../escaped.txt" would land exactly here.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "escaped2.txt"));
    // Joining an absolute path with operator/ discards the left side, so an unchecked join would
    // write to this very path.
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-escape.txt"));
    // is_symlink looks at the entry itself without following it, so a link would be noticed
    // whatever it points to.
    EXPECT_FALSE(std::filesystem::is_symlink(target / "link"));
}

TEST(ZipExtract, LinkAlreadyInTheFolderDoesNotCarryWritesOut) {
    test::TempDir dir;
    auto outside = dir / "outside";
    std::filesystem::create_directories(outside);
    auto target = dir / "target";
    std::filesystem::create_directories(target);
    // The names used below contain no ".." and pass any check on the text alone; only looking at
    // what is on disk shows that "planted" leads elsewhere.
    std::filesystem::create_directory_symlink(outside, target / "planted");
    auto archive = dir / "a.zip";
    // The second member would also need a folder created through the link, a step that comes
    // before any file is opened.
    make_zip(archive, {{"planted/x.txt", "x"}, {"planted/sub/y.txt", "y"}});
    auto report = extract_zip(archive, target);
    EXPECT_TRUE(report.written.empty());
    EXPECT_EQ(report.skipped.size(), 2u);
    // Being empty rules out a stray "sub" folder as well as the files.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(ZipExtract, ExclusionsAndFilterLeaveMembersOut) {
    test::TempDir dir;
    auto archive = dir / "natives.jar";
    make_zip(archive, {{"META-INF/MANIFEST.MF", "m"}, {"META-INF/x.SF", "s"}, {"liblwjgl.so", "so"}, {"readme.txt", "r"}});
    ExtractOptions options;
    // The prefix removes both META-INF members and accept removes readme.txt, leaving one of four.
    options.exclude_prefixes = {"META-INF/"};
    options.accept = [](const std::string& name) { return name != "readme.txt"; };
    auto report = extract_zip(archive, dir / "n", options);
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(report.written[0].filename(), "liblwjgl.so");
    // Members left out by request are not reported; skipped is kept for those that were refused.
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "n" / "META-INF"));
}

TEST(ZipExtract, MemberPrefixTakesOnlyThatFolderWithoutItsName) {
    test::TempDir dir;
    auto archive = dir / "pack.zip";
    // The path check has to run on what is left after the prefix is cut. "overrides//etc/evil" is
    // relative as a whole, but its rest is "/etc/evil", and "overrides/../escape.txt" stays inside
    // as a whole while its rest, "../escape.txt", does not.
    make_zip(archive, {{"manifest.json", "{}"},
                       {"overrides/", ""},
                       {"overrides/config/a.cfg", "a"},
                       {"overrides/../escape.txt", "x"},
                       {"overrides//etc/evil", "x"},
                       {"overrides/C:/evil", "x"},
                       {"overridesX/b.cfg", "b"},
                       {"client-overrides/c.cfg", "c"}});
    ExtractOptions options;
    // The closing slash keeps "overridesX/b.cfg" from matching, and the match is at the start, so
    // "client-overrides/c.cfg" stays out too.
    options.member_prefix = "overrides/";
    auto report = extract_zip(archive, dir / "game", options);
    // The bare "overrides/" entry leaves nothing once the prefix is cut, and it counts neither as
    // written nor as skipped.
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(report.written[0], dir / "game" / "config" / "a.cfg");
    EXPECT_EQ(test::read_text(dir / "game" / "config" / "a.cfg"), "a");
    // Refused members are listed under their full archive names, prefix included; members outside
    // the prefix are not listed.
    EXPECT_EQ(skipped_names(report),
              (std::vector<std::string>{"overrides/../escape.txt", "overrides//etc/evil", "overrides/C:/evil"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game" / "manifest.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game" / "b.cfg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game" / "c.cfg"));
}

TEST(ZipExtract, StopsWhenTheArchiveUnpacksToMoreThanItsLimit) {
    test::TempDir dir;
    auto archive = dir / "bomb.zip";
    // Compresses to almost nothing; the limit is what stops it, not the disk.
    make_zip(archive, {{"a.bin", std::string(600 * 1024, '\0')}, {"b.bin", std::string(600 * 1024, '\0')}});
    ExtractOptions options;
    // The limit covers the archive as a whole: each member is 600 KiB and fits alone, but together
    // they make 1200 KiB against 1024.
    options.max_total_bytes = 1024 * 1024;
    try {
        extract_zip(archive, dir / "out", options);
        FAIL() << "no error for an archive over its limit";
    } catch (const ZipError& error) {
        EXPECT_NE(std::string(error.what()).find("more than 1 MiB"), std::string::npos) << error.what();
    }
    // The member that fit is whole; the one that did not left nothing behind.
    EXPECT_EQ(std::filesystem::file_size(dir / "out" / "a.bin"), 600u * 1024);
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "b.bin"));
    // Counts entries of every kind, so a temporary file under another name would be noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);

    // 1200 KiB fits in 2048, so the same archive now unpacks completely.
    options.max_total_bytes = 2 * 1024 * 1024;
    EXPECT_EQ(extract_zip(archive, dir / "again", options).written.size(), 2u);
}

TEST(ZipExtract, BrokenArchiveIsAClearErrorAndKeepsExistingFiles) {
    test::TempDir dir;
    test::write_text(dir / "n" / "kept.so", "old");
    // Starts with the signature of a zip member header but has no central directory, so looking at
    // the first bytes would not be enough to reject it. The space after \x04 also ends the hex
    // escape.
    test::write_text(dir / "broken.jar", "PK\x03\x04 this is not really a zip");
    try {
        extract_zip(dir / "broken.jar", dir / "n");
        FAIL() << "no error for a broken archive";
    } catch (const ZipError& error) {
        EXPECT_NE(std::string(error.what()).find("broken.jar"), std::string::npos);
    }
    EXPECT_THROW(extract_zip(dir / "missing.jar", dir / "n"), ZipError);
    EXPECT_EQ(test::read_text(dir / "n" / "kept.so"), "old");
}

TEST(ZipExtract, NameUsedAsFileAndFolderIsAZipError) {
    // Found by fuzzing: the file system's refusal came out as std::filesystem::filesystem_error,
    // which callers that handle ZipError did not expect.
    test::TempDir dir;
    auto archive = dir / "pack.zip";
    // Order matters: "config" is written as a file first, and then the second member needs a
    // folder of that name.
    make_zip(archive, {{"config", "x"}, {"config/a.cfg", "a"}});
    EXPECT_THROW(extract_zip(archive, dir / "one"), ZipError);
    // The member written before the failure stays; extraction does not undo finished work.
    EXPECT_EQ(test::read_text(dir / "one" / "config"), "x");

    // The reverse order: the folder exists by the time a file wants its name.
    make_zip(archive, {{"config/", ""}, {"config", "x"}});
    EXPECT_THROW(extract_zip(archive, dir / "two"), ZipError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "two" / "config"));

    // Here the destination itself is a file, so the extraction fails before any member has a place
    // to go.
    test::write_text(dir / "file", "not a folder");
    EXPECT_THROW(extract_zip(archive, dir / "file"), ZipError);
}

TEST(ZipExtract, MemberThatCannotBePlacedFailsTheExtraction) {
    // A name longer than the file system allows was once passed over as if it led outside, and
    // the pack installed without it.
    test::TempDir dir;
    auto archive = dir / "pack.zip";
    // Tries an overlong file name and an overlong folder name. Common Linux file systems allow 255
    // bytes for one component; these have 304 and 300.
    for (const std::string& name : {"mods/" + std::string(300, 'm') + ".jar", std::string(300, 'd') + "/a.cfg"}) {
        make_zip(archive, {{"config/ok.cfg", "ok"}, {name, "x"}});
        try {
            const auto report = extract_zip(archive, dir / "out");
            // ADD_FAILURE does not return, so the second name is still tried when the first one
            // fails.
            ADD_FAILURE() << "extracted; skipped " << report.skipped.size();
        } catch (const ZipError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quelt::fs
