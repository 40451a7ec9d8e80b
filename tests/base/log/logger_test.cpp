/*
 * Checks the static Logger and its LoggerStream through what ends up on disk: a test sets the
 * logger up over a temporary folder, writes records and reads app.log back line by line. Record
 * layout, level threshold, rotation, choice of folder, thread use and capture of standard streams
 * are covered. The logger's state is shared by the whole process and the first set-up wins, so the
 * fixture resets it after each test; without that, a later test would go on writing to an earlier
 * test's folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "base/log/logger.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

// A line break at the very end yields no extra empty entry, so the size of the result equals the
// number of records as long as no message contains a line break.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::istringstream in(test::read_text(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LoggerTest : public ::testing::Test {
protected:
    // Runs before the fixture and its temporary folder are destroyed, so the logger is reset while
    // the folder still exists.
    void TearDown() override { Logger::reset_for_tests(); }
    test::TempDir dir;
};

TEST(LogRecord, HasTimeLevelPaddedToEightAndMessage) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 4 is May and prints as 05.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 3;
    t.tm_sec = 5;
    // The level is padded to eight characters and one space follows: INFO gets four spaces of
    // padding plus the separator, five in all. With the 20 characters of time and space before it,
    // the message starts at offset 29, which other tests rely on.
    EXPECT_EQ(format_log_record(t, LogLevel::Info, "hello"), "2024-05-07 09:03:05 INFO     hello");
    EXPECT_EQ(format_log_record(t, LogLevel::Warning, "w"), "2024-05-07 09:03:05 WARNING  w");
    EXPECT_EQ(format_log_record(t, LogLevel::Error, ""), "2024-05-07 09:03:05 ERROR    ");
}

TEST_F(LoggerTest, WritesInfoAndAboveButDropsDebug) {
    Logger::setup_for_places({dir.path()});
    Logger::debug("hidden detail");
    Logger::info("started");
    Logger::warning("careful");
    Logger::error("broken");
    auto lines = lines_of(dir / "app.log");
    ASSERT_EQ(lines.size(), 3u);
    // regex_match has to cover the whole line, so stray text before or after a record fails as
    // well.
    std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (INFO     started|WARNING  careful|ERROR    broken))");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_EQ(Logger::log_file(), dir / "app.log");
}

TEST_F(LoggerTest, SetupTwiceKeepsOneSetOfOutputs) {
    Logger::setup_for_places({dir.path()});
    Logger::setup();
    Logger::setup(LogLevel::Debug);  // the first set-up decides the level too
    Logger::info("once");
    Logger::debug("still hidden");
    EXPECT_EQ(lines_of(dir / "app.log").size(), 1u);
}

TEST_F(LoggerTest, RotatesBeforeTheLimitAndKeepsThreeOldFiles) {
    Logger::setup_for_places({dir.path()});
    const std::string payload(1000, 'x');
    // Comes to 20 + 9 + 5 + 1000 + 1 = 1035 bytes a record; the division below rounds down, so
    // per_file is the most whole records that fit within the limit.
    const auto record_size = 20 + 9 + 5 + payload.size() + 1;  // time, level, "n...."-tag, line break
    const int per_file = static_cast<int>(LOG_MAX_BYTES / record_size);
    // Four files hold at most 4 * per_file records, so writing 5 * per_file + 3 forces the oldest
    // ones out, record 0000 among them.
    for (int i = 0; i < per_file * 5 + 3; ++i) {
        char tag[16];
        // Zero padding keeps the records equally long and makes text order match number order,
        // which the comparison of tags below needs. Both hold up to 9999.
        std::snprintf(tag, sizeof tag, "%04d ", i);
        Logger::info(tag + payload);
    }
    for (const char* name : {"app.log", "app.log.1", "app.log.2", "app.log.3"}) {
        ASSERT_TRUE(std::filesystem::exists(dir / name)) << name;
        EXPECT_LT(std::filesystem::file_size(dir / name), LOG_MAX_BYTES) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "app.log.4"));
    // Newest content in app.log, then .1 before it; the first records are gone.
    auto current = lines_of(dir / "app.log");
    auto newest_old = lines_of(dir / "app.log.1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(newest_old.empty());
    EXPECT_NE(current.back().find(std::to_string(per_file * 5 + 2)), std::string::npos);
    // Offset 29 is where the message begins, so these four characters are the tag: the last record
    // of app.log.1 must be older than the first one in app.log.
    EXPECT_LT(newest_old.back().substr(29, 4), current.front().substr(29, 4));
    for (const char* name : {"app.log", "app.log.1", "app.log.2", "app.log.3"})
        EXPECT_EQ(test::read_text(dir / name).find("INFO     0000 "), std::string::npos) << name;
}

TEST_F(LoggerTest, UnwritablePlaceFallsBackToTheNextAndClearEmptiesIt) {
    test::write_text(dir / "not-a-folder", "file");
    auto blocked = dir / "not-a-folder" / "base";  // its parent is a file: cannot be created
    // Neither of these two folders exists yet, so set-up has to create the whole path.
    auto fallback = dir / "state" / "QueltLauncher";
    Logger::setup_for_places({blocked, fallback});
    Logger::info("kept somewhere");
    EXPECT_EQ(Logger::log_file(), fallback / "app.log");
    EXPECT_EQ(lines_of(fallback / "app.log").size(), 1u);

    Logger::clear();
    EXPECT_EQ(test::read_text(fallback / "app.log"), "");
    // Logging must go on in the same file after clearing; finding exactly one line shows that the
    // earlier record did not come back.
    Logger::info("after clear");
    auto lines = lines_of(fallback / "app.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("after clear"), std::string::npos);
}

TEST_F(LoggerTest, NoWritablePlaceIsSilent) {
    test::write_text(dir / "file", "x");
    // Both places lie beneath a regular file, so neither can be created and the logger is left
    // without a file.
    Logger::setup_for_places({dir / "file" / "a", dir / "file" / "b"});
    EXPECT_NO_THROW(Logger::error("nowhere to go"));
    EXPECT_NO_THROW(Logger::clear());
}

TEST_F(LoggerTest, FallbackPlaceFollowsXdgStateHomeElseHome) {
    const char* old_state = std::getenv("XDG_STATE_HOME");
    const char* old_home = std::getenv("HOME");
    // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointers serve only to tell a variable that was unset from one that was set but empty.
    std::string saved_state = old_state ? old_state : "", saved_home = old_home ? old_home : "";

    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    auto places = Logger::candidate_places();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1], (dir / "QueltLauncher").lexically_normal());

    setenv("XDG_STATE_HOME", "", 1);  // empty counts as unset
    setenv("HOME", (dir / "home").c_str(), 1);
    places = Logger::candidate_places();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1], (dir / "home" / ".local" / "state" / "QueltLauncher").lexically_normal());

    if (old_state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1); else unsetenv("XDG_STATE_HOME");
    if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

TEST_F(LoggerTest, RecordsFromManyThreadsAreNeverInterleaved) {
    Logger::setup_for_places({dir.path()});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Each thread repeats its own letter, thread 2 writing 300 times 'c', so a piece of
            // another thread's record inside a line shows up as a foreign letter.
            for (int i = 0; i < 200; ++i) Logger::info("thread " + std::to_string(t) + " " + std::string(300, 'a' + t));
        });
    for (auto& th : threads) th.join();
    auto lines = lines_of(dir / "app.log");
    // A record takes 29 + 9 + 300 + 1 = 339 bytes, 271200 for all 800. The count holds only while
    // that stays below LOG_MAX_BYTES, since a rotation would move lines out of app.log.
    ASSERT_EQ(lines.size(), 800u);
    // The back reference demands 299 more copies of the captured letter, so a mixed, cut or joined
    // line does not match.
    std::regex whole(R"(.{20}INFO     thread (\d) ([a-d])\2{299})");
    for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST_F(LoggerTest, StreamWritesTrimmedPiecesAndSkipsBlankOnes) {
    Logger::setup_for_places({dir.path()});
    LoggerStream err(LogLevel::Error);
    err.write("\n");
    err.write("   \t ");
    err.write("  Traceback line  \n");
    err.flush();
    auto lines = lines_of(dir / "app.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(20), "ERROR    Traceback line");
}

// Capturing rewires the descriptors of the whole process, so it runs in a child.
TEST_F(LoggerTest, CapturedStandardStreamsBecomeRecordsWithoutLooping) {
    const auto log = dir / "app.log";
    std::fflush(nullptr);  // the child must not repeat what the parent has buffered
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths, which skips destructors and exit handlers, so
    // it neither cleans up the parent's fixture nor goes on running the remaining tests.
    if (child == 0) {
        Logger::setup_for_places({dir.path()}, LogLevel::Info, /*console=*/true);
        Logger::capture_standard_streams();
        std::printf("printed line\n");
        std::printf("\n");
        std::fprintf(stderr, "  an error  \n");
        // Standard output may be fully buffered once it is no longer a terminal, so the lines
        // would stay in the child without this flush; standard error is unbuffered.
        std::fflush(stdout);
        Logger::info("direct record");  // reaches the original console, not the pipe
        // Captured text reaches the log at its own pace, so the child polls for both records, up
        // to 100 times 50 ms or about five seconds, before it reports failure through its exit
        // code.
        for (int i = 0; i < 100; ++i) {
            auto text = test::read_text(log);
            if (text.find("ERROR    an error") != std::string::npos &&
                text.find("INFO     printed line") != std::string::npos)
                _exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test::read_text(log);
    auto lines = lines_of(log);
    // The three are the printed line, the error and the direct record. If the console copy of a
    // record went back into the pipe, it would be logged again and raise the count.
    EXPECT_EQ(lines.size(), 3u) << test::read_text(log);  // no record for the blank line, no echo
}

}  // namespace
}  // namespace quelt
