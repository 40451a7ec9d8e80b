// Reading a game's output back for a person: secrets hidden, whole lines only, the run files of
// a version kept to the last ten; and the one-line cause of a crash.
#include "engine/launch/run_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/launch/crash_cause.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// It must be longer than ten characters: the follower test first writes only that many, so that
// half a token lies on disk.
const std::string TOKEN = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXRva2Vu.sig";

TEST(RunOutput, MaskHidesTheTokenInEveryForm) {
    // The mask is given only these three words. The bearer value and "other-secret-value" are not
    // among them, so they have to be recognised by the text around them.
    OutputMask mask({TOKEN, "offline", "short"});
    const std::string shown = mask.mask("Session " + TOKEN + " ok\n"
                                        "args: --username Alex --accessToken offline --uuid 1\n"
                                        "{\"access_token\": \"other-secret-value\"}\n"
                                        "Authorization: Bearer abc.def.ghi\n"
                                        "offline mode, short text\n");
    for (const std::string& secret : {TOKEN, std::string("abc.def.ghi"), std::string("other-secret-value")})
        EXPECT_EQ(shown.find(secret), std::string::npos) << secret << "\n" << shown;
    // Here "offline" is hidden because it follows --accessToken, though the same word stays
    // readable in the last line. The cut must also stop at the space, or --uuid would be lost.
    EXPECT_NE(shown.find("--accessToken <redacted> --uuid 1"), std::string::npos) << shown;
    // Placeholders and short words are not secrets: ordinary text stays readable.
    EXPECT_NE(shown.find("offline mode, short text\n"), std::string::npos) << shown;
}

TEST(RunOutput, FollowerAndTailGiveWholeLinesSoATokenIsNeverSplit) {
    test::TempDir dir;
    const auto file = dir / "run.log";
    // The file ends inside the token, as it may while a game is still writing. Ten characters of
    // it would not match the mask, so the follower has to hold the unfinished line back.
    test::write_text(file, "first\nsecond " + TOKEN.substr(0, 10));
    OutputFollower follower(file, OutputMask({TOKEN}));
    EXPECT_EQ(follower.read_new(), "first\n");
    // Nothing new is complete: the first line is not repeated and the half line is still held.
    EXPECT_EQ(follower.read_new(), "");
    // The rewritten file begins with the same bytes, so the position the follower has reached
    // still points to the start of the second line.
    test::write_text(file, "first\nsecond " + TOKEN + "\nthird");
    EXPECT_EQ(follower.read_new(), "second <redacted>\n");
    // Passing true also hands out a last line that has no line break, which would otherwise be
    // held for good.
    EXPECT_EQ(follower.read_new(true), "third");

    // The tail starts at a line start and ends at a line end; earlier parts load before it.
    std::string big;
    // A thousand full lines, then a piece without a line break that the tail must leave out.
    for (int i = 0; i < 1000; ++i) big += "line " + std::to_string(i) + " " + TOKEN + "\n";
    test::write_text(file, big + "partial");
    const auto tail = read_output_before(file, OutputMask({TOKEN}), 500);
    EXPECT_TRUE(tail.text.starts_with("line ")) << tail.text.substr(0, 40);
    EXPECT_TRUE(tail.text.ends_with("line 999 <redacted>\n"));
    // Offsets count bytes of the file, not of the masked text. The 41 characters of TOKEN become
    // the 10 of <redacted>, so an end worked out from the text returned would be wrong.
    EXPECT_EQ(tail.end, big.size());
    // The begin of one part is given as the end of the next read, which is how earlier output
    // joins on without a gap or an overlap.
    const auto before = read_output_before(file, OutputMask({TOKEN}), 500, tail.begin);
    EXPECT_EQ(before.end, tail.begin);
    EXPECT_TRUE(before.text.ends_with("\n"));
    EXPECT_EQ((before.text + tail.text).find(TOKEN), std::string::npos);

    // In pieces: the same text, each piece whole lines, the file offsets seamless.
    const auto pieces = read_output_pieces(file, OutputMask({TOKEN}), 5000, 300, tail.end);
    // An ASSERT, because pieces.back() below needs at least one piece. 5000 in steps of 300 gives
    // well over five.
    ASSERT_GT(pieces.size(), 5U);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(pieces[i].text.starts_with("line ") && pieces[i].text.ends_with("<redacted>\n")) << pieces[i].text;
        if (i > 0) EXPECT_EQ(pieces[i].begin, pieces[i - 1].end);
        joined += pieces[i].text;
    }
    EXPECT_EQ(pieces.back().end, tail.end);
    // Cutting into pieces must not change the content: joined, they equal one read with the same
    // limit and end.
    EXPECT_EQ(joined, read_output_before(file, OutputMask({TOKEN}), 5000, tail.end).text);
    // A file that does not exist reads as empty text and is not an error.
    EXPECT_EQ(read_output_before(dir / "missing.log", OutputMask(), 100).text, "");
}

TEST(RunOutput, KeepsTheLastTenRunsOfAVersionAndNothingElse) {
    test::TempDir dir;
    const auto folder = run_output_folder(dir.path());
    EXPECT_EQ(folder, dir.path() / "logs" / "launcher");
    // Both names begin like those of the runs, but one has no time in it and the other belongs to
    // the version survival_2. A clean-up that went by the prefix "survival" alone would delete
    // them.
    test::write_text(folder / "survival-notes.log", "the player's own");
    test::write_text(folder / "survival_2-2020-01-01_00-00-00.log", "another version");
    const auto start = std::chrono::system_clock::now();
    std::vector<stdfs::path> made;
    // i / 2 is whole-number division: runs 0 and 1 share second 0, runs 10 and 11 share second 5.
    // Twelve runs thus have only six different times.
    for (int i = 0; i < 12; ++i) {
        // Two runs in one second get two names.
        auto run = create_run_output(folder, "survival", start + std::chrono::seconds(i / 2));
        // The file comes back open and the caller has to close it. The ASSERT keeps a failed
        // descriptor from reaching close.
        ASSERT_GE(run.fd, 0);
        ::close(run.fd);
        made.push_back(run.path);
        // Compared over all permission bits, so a single bit for group or others fails the test.
        EXPECT_EQ(stdfs::status(run.path).permissions() & stdfs::perms::all, stdfs::perms::owner_read | stdfs::perms::owner_write);
    }
    const auto kept = run_outputs_of(folder, "survival");
    // Runs 0 and 1 are gone and runs 2 to 11 remain, oldest first. Vectors compare in order, so
    // two runs of the same second must also sort as they were made.
    EXPECT_EQ(kept, std::vector<stdfs::path>(made.begin() + 2, made.end()));
    EXPECT_TRUE(stdfs::exists(folder / "survival-notes.log"));
    EXPECT_TRUE(stdfs::exists(folder / "survival_2-2020-01-01_00-00-00.log"));
}

TEST(CrashCause, FromTheReportOrTheLastErrorLine) {
    // The cause is the description, then the exception line if there is one. Windows line ends are
    // stripped, a stack frame ("\tat ...") does not count as an exception, and without a
    // description the result is empty even when an exception is named.
    struct Case {
        const char* report;
        const char* cause;
    } reports[] = {
        {"---- Minecraft Crash Report ----\n// Why?\n\nTime: x\nDescription: Initializing game\n\n"
         "java.lang.RuntimeException: Could not execute entrypoint\n\tat a.b.C.main(C.java:1)\n",
         "Initializing game: java.lang.RuntimeException: Could not execute entrypoint"},
        {"Description: Unexpected error\r\n\r\nnet.example.Mod$BadError\r\n", "Unexpected error: net.example.Mod$BadError"},
        {"Description: Watching Server\n\n\tat x.y.Z.run(Z.java:9)\n", "Watching Server"},
        {"no description here\njava.lang.Error: x\n", ""},
    };
    for (const auto& c : reports) EXPECT_EQ(crash_report_cause(c.report), c.cause) << c.report;

    // The last line marked ERROR is wanted, not the last line of the log, and it comes back whole
    // with its time and thread.
    EXPECT_EQ(last_error_line("[12:00:01] [main/INFO]: Loading\n[12:00:02] [Render thread/ERROR]: Shader failed\n"
                              "[12:00:03] [main/INFO]: Stopping!\n"),
              "[12:00:02] [Render thread/ERROR]: Shader failed");
    // An uncaught exception has no ERROR mark but counts as well; the stack frame after it does
    // not.
    EXPECT_EQ(last_error_line("Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space\n\tat x\n"),
              "Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space");
    EXPECT_EQ(last_error_line("all fine\n"), "");

    // The letter ї takes two bytes in UTF-8 and starts one byte before the limit, so a cut at
    // exactly CAUSE_MAX_CHARS bytes would keep half of it.
    const std::string long_cause = short_cause(std::string(CAUSE_MAX_CHARS - 1, 'a') + "ї and more");
    EXPECT_TRUE(long_cause.ends_with("a…")) << "cut before a split character";
}

TEST(CrashCause, OnlyReportsWrittenDuringTheRunCount) {
    test::TempDir dir;
    // This report is there before the names are taken, so finding some report is not enough: it
    // has to be one that is not in the earlier list.
    test::write_text(dir / "crash-reports" / "old.txt", "Description: old");
    const auto before = crash_report_names(dir.path());
    EXPECT_FALSE(new_crash_report(dir.path(), before));
    test::write_text(dir / "crash-reports" / "new.txt", "Description: new");
    EXPECT_EQ(new_crash_report(dir.path(), before), dir / "crash-reports" / "new.txt");
    // A folder without crash reports gives no report and does not throw.
    EXPECT_FALSE(new_crash_report(dir / "nowhere", {}));
}

}  // namespace
}  // namespace quelt
