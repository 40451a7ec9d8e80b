/*
 * Runs batches of downloads against a local server and checks what reaches the disk, the summary,
 * the task objects, the progress callback and the log. The fixture serves three known bodies, one
 * through a route that notes the user agent, and a form route that keeps what was posted. A test
 * fills the target folder, hands its tasks to the downloader by reference and reads the results
 * back from them. Request counts show whether a file was really fetched or just skipped. Failures
 * are expected as data in the summary and tasks, not as exceptions.
 */
#include "engine/services/async_downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/crypto/digest.h"
#include "base/log/logger.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::FixtureServer;
using test::TempDir;

std::string sha1_hex(const std::string& data) {
    return crypto::to_hex(crypto::sha1(data));
}

// Walks the tree down from `folder`, so a temporary file left behind in a subfolder shows up in
// the comparison too.
std::set<std::string> files_in(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(stdfs::relative(entry.path(), folder).string());
    return names;
}

// One progress call, with the thread it came on, since the tests also check that the callback runs
// on the caller's thread.
struct Call {
    size_t completed, total;
    std::string message;
    std::thread::id thread;
};

// Collects the progress callback's calls, as an installer's overlay would see them.
struct RecordedCalls {
    std::vector<Call> calls;
    // The returned function holds `this`, so the recorder has to outlive the download. It appends
    // without a lock, which works because the downloader makes its calls on the thread that
    // started the batch.
    DownloadProgressCallback callback() {
        return [this](size_t completed, size_t total, const std::string& message) {
            calls.push_back({completed, total, message, std::this_thread::get_id()});
        };
    }
};

class AsyncDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log goes to a folder of this test, so `log()` reads nothing written by another one.
        Logger::setup_for_places({logs_.path()});
        for (const auto& [name, body] : bodies_)
            if (name != "a.jar") test::write_text(served_ / name, body);
        server_.get("/a.jar", [this](const httplib::Request& request, httplib::Response& response) {
            // Downloads run in parallel and the server may answer on several threads at once, so
            // what the handlers record is guarded.
            std::lock_guard lock(mutex_);
            user_agents_.insert(request.get_header_value("User-Agent"));
            response.set_content(bodies_.at("a.jar"), "application/java-archive");
        });
        server_.post("/file", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            posted_ = request.params;
            // The answer repeats the posted name, so the downloaded file itself shows that the
            // form was sent and decoded properly.
            response.set_content("pack file for " + request.get_param_value("name"), "application/octet-stream");
        });
        server_.serve_directory("/", served_.path());
        server_.start();
    }
    // The logger is shared by the whole process; it is reset here while the log folder still
    // exists, as members are destroyed after TearDown.
    void TearDown() override { Logger::reset_for_tests(); }

    std::string url(const std::string& name) const { return server_.base_url() + "/" + name; }
    std::string log() const { return test::read_text(logs_ / "app.log"); }

    TempDir logs_, served_, target_;
    const std::map<std::string, std::string> bodies_ = {
        {"a.jar", test::payload(70000, 1)}, {"b.zip", test::payload(5000, 2)}, {"c.txt", "hundred bytes"}};
    FixtureServer server_;
    std::mutex mutex_;
    std::set<std::string> user_agents_;
    httplib::Params posted_;
};

TEST_F(AsyncDownloaderTest, MixedBatchCountsEveryTaskOnceAndFailuresLeaveNothingBehind) {
    const std::string present = "stale but the right size";
    test::write_text(target_ / "mods/present.jar", present);
    test::write_text(target_ / "mods/c.txt", "an older file that must survive");
    const std::string a = bodies_.at("a.jar"), b = bodies_.at("b.zip");
    // Six tasks for three outcomes: a.jar and b.zip succeed, present.jar is skipped, and c.txt,
    // upper.jar and missing.jar fail by size, digest and a 404. The digest for upper.jar is the
    // right one with its last character replaced by "X", which is no hex digit and so cannot
    // match.
    std::vector<DownloadTask> tasks = {
        DownloadTask(url("a.jar"), target_ / "mods/a.jar", a.size(), sha1_hex(a)),
        DownloadTask(url("present.jar"), target_ / "mods/present.jar", present.size()),
        DownloadTask(url("b.zip"), target_ / "mods/deep/b.zip", 0),  // 0: size not known
        DownloadTask(url("c.txt"), target_ / "mods/c.txt", 999),
        DownloadTask(url("a.jar"), target_ / "mods/upper.jar", a.size(), crypto::to_hex(crypto::sha1(a)).substr(0, 39) + "X"),
        DownloadTask(url("missing.jar"), target_ / "mods/missing.jar"),
    };
    // The same task objects may be used for more than one batch, so old results must not show
    // through: this one fails and has to end with `downloaded` false and the new error text.
    tasks[3].downloaded = true;  // results of an earlier batch are reset
    tasks[3].error = "old";

    RecordedCalls recorded;
    const auto summary = AsyncDownloader(3).download_files(tasks, recorded.callback());

    EXPECT_EQ(summary.success, 2u);
    EXPECT_EQ(summary.failed, 3u);
    EXPECT_EQ(summary.skipped, 1u);
    std::vector<std::string> errors = summary.errors;
    // Transfers finish in any order; sorting gives the errors fixed places, here by file name.
    std::sort(errors.begin(), errors.end());
    // An ASSERT, because the lines below index three elements.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "c.txt: Size mismatch: expected 999, got 13");
    EXPECT_EQ(errors[1].rfind("missing.jar: Network error: ", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("404"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2], "upper.jar: SHA1 mismatch: expected " + *tasks[4].expected_sha1 + ", got " + sha1_hex(a));

    EXPECT_TRUE(tasks[0].downloaded);
    // `downloaded` means fetched in this batch. A skipped file is present on disk and still has it
    // false.
    EXPECT_FALSE(tasks[1].downloaded);  // skipped
    EXPECT_FALSE(tasks[3].downloaded);
    EXPECT_EQ(tasks[3].error, "Size mismatch: expected 999, got 13");
    EXPECT_FALSE(tasks[0].error);
    EXPECT_EQ(test::read_text(target_ / "mods/a.jar"), a);
    EXPECT_EQ(test::read_text(target_ / "mods/deep/b.zip"), b);
    EXPECT_EQ(test::read_text(target_ / "mods/present.jar"), present);  // never fetched
    EXPECT_EQ(test::read_text(target_ / "mods/c.txt"), "an older file that must survive");
    // No temporary file and no file of a failed task is left.
    EXPECT_EQ(files_in(target_.path()),
              (std::set<std::string>{"mods/a.jar", "mods/present.jar", "mods/deep/b.zip", "mods/c.txt"}));
    EXPECT_EQ(server_.request_count("/present.jar"), 0u);
    EXPECT_EQ(user_agents_, std::set<std::string>{"QueltLauncher/2.0"});

    // The skip first, then one call per transfer as it ends, all on this thread.
    ASSERT_EQ(recorded.calls.size(), 6u);
    // Just the skip has a fixed place. The five transfers end in an order that depends on timing,
    // so their messages are compared as a set.
    EXPECT_EQ(recorded.calls[0].message, "Skipped: present.jar");
    std::set<std::string> messages;
    for (size_t i = 0; i < recorded.calls.size(); ++i) {
        // The count goes 1, 2, up to 6 without gaps, with the skipped file as number 1 and
        // failures counted like successes, so a progress bar reaches its end even when files fail.
        EXPECT_EQ(recorded.calls[i].completed, i + 1);
        EXPECT_EQ(recorded.calls[i].total, 6u);
        EXPECT_EQ(recorded.calls[i].thread, std::this_thread::get_id());
        messages.insert(recorded.calls[i].message);
    }
    EXPECT_EQ(messages, (std::set<std::string>{"Skipped: present.jar", "Downloaded: a.jar", "Downloaded: b.zip",
                                               "Failed: c.txt", "Failed: upper.jar", "Failed: missing.jar"}));

    const std::string text = log();
    for (const std::string& line : {std::string("INFO     Downloading 5 files (1 skipped)"),
                                    std::string("INFO     Using 3 parallel workers"),
                                    "ERROR    Failed to download " + url("missing.jar") + ": ",
                                    std::string("INFO     Download complete: 2 success, 3 failed, 1 skipped")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("c.txt: "), std::string::npos) << "mismatches are not logged as errors";
}

TEST_F(AsyncDownloaderTest, PresentFilesAreSkippedBySizeAndOnlyByDigestWhenAsked) {
    const std::string good = bodies_.at("b.zip");
    std::string same_size = good;
    // Reversing keeps the 5000 bytes and changes the content, which makes a file that a check by
    // size accepts and a check by digest refuses.
    std::reverse(same_size.begin(), same_size.end());
    test::write_text(target_ / "b.zip", same_size);
    const AsyncDownloader downloader;
    struct Case {
        const char* name;
        DownloadTask task;
        // The expected answers without and with the digest check. They differ in the rows that
        // give both a usable or unknown size and a digest the file does not match.
        bool skip, skip_verified;
    };
    // A present file with no size to compare is skipped, and size 0 is treated the same way, so
    // there the digest alone can reveal a wrong file. A size that differs means a fetch in both
    // modes.
    const std::vector<Case> cases = {
        {"absent", DownloadTask(url("b.zip"), target_ / "absent.zip", good.size()), false, false},
        {"no size known", DownloadTask(url("b.zip"), target_ / "b.zip"), true, true},
        {"size 0 is not known", DownloadTask(url("b.zip"), target_ / "b.zip", 0, sha1_hex(good)), true, false},
        {"size matches", DownloadTask(url("b.zip"), target_ / "b.zip", good.size(), sha1_hex(good)), true, false},
        {"size differs", DownloadTask(url("b.zip"), target_ / "b.zip", good.size() + 1), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(downloader._should_skip(c.task), c.skip) << c.name;
        EXPECT_EQ(downloader._should_skip(c.task, true), c.skip_verified) << c.name;
    }

    // The row whose size matches and whose digest does not: the plain run leaves the wrong content
    // in place, the verifying run replaces it.
    std::vector<DownloadTask> tasks = {cases[3].task};
    EXPECT_EQ(downloader.download_files(tasks).skipped, 1u);
    EXPECT_EQ(test::read_text(target_ / "b.zip"), same_size);
    // The third argument allows skipping, the fourth asks for the digest check before a file is
    // skipped.
    const auto verified = downloader.download_files(tasks, {}, true, true);
    EXPECT_EQ(verified.success, 1u);
    EXPECT_EQ(test::read_text(target_ / "b.zip"), good);
    // With skipping off even a good file is fetched again.
    EXPECT_EQ(downloader.download_files(tasks, {}, false).success, 1u);
    // The verifying run and the one with skipping off make two; the first run asked the server for
    // nothing.
    EXPECT_EQ(server_.request_count("/b.zip"), 2u);
}

TEST_F(AsyncDownloaderTest, PostTasksSendTheirFormFields) {
    // One value of each kind a form has to express. Strings go out without quotes, 1234 as "1234",
    // true as "true", an array as the same field repeated, and null as an empty value.
    json fields = {{"name", "mods/sodium 0.5.jar"}, {"size", 1234}, {"required", true}, {"tags", {"x", "y"}},
                   {"note", nullptr}};
    std::vector<DownloadTask> tasks = {
        DownloadTask(url("file"), target_ / "sodium.jar", std::nullopt, std::nullopt, "sodium", fields)};
    // Giving form fields is enough to set this flag; the task does not set it itself.
    EXPECT_TRUE(tasks[0].use_requests);
    EXPECT_EQ(tasks[0].task_id, "sodium");
    EXPECT_EQ(AsyncDownloader().download_files(tasks).success, 1u);
    EXPECT_EQ(test::read_text(target_ / "sodium.jar"), "pack file for mods/sodium 0.5.jar");
    const std::multimap<std::string, std::string> expected = {
        {"name", "mods/sodium 0.5.jar"}, {"size", "1234"}, {"required", "true"}, {"tags", "x"}, {"tags", "y"}, {"note", ""}};
    using Fields = std::multimap<std::string, std::string>;
    // Values under one key are compared in their order, so the two tags have to arrive as x and
    // then y.
    EXPECT_EQ(Fields(posted_.begin(), posted_.end()), expected);
}

TEST_F(AsyncDownloaderTest, EmptyBatchAndSingleFileCalls) {
    std::vector<DownloadTask> none;
    RecordedCalls recorded;
    const auto summary = AsyncDownloader().download_files(none, recorded.callback());
    // The whole JSON is compared, so "errors" has to be there as an empty array even when there
    // was nothing to do.
    EXPECT_EQ(summary.to_json(), json::parse(R"({"success": 0, "failed": 0, "skipped": 0, "errors": []})"));
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_NE(log().find("INFO     All 0 files already exist, skipping download"), std::string::npos) << log();

    const std::string c = bodies_.at("c.txt");
    EXPECT_TRUE(download_file_simple(url("c.txt"), target_ / "c.txt", c.size(), sha1_hex(c)));
    EXPECT_EQ(test::read_text(target_ / "c.txt"), c);
    // Already there, no size known: skipped, which is not a fetch.
    EXPECT_FALSE(download_file_simple(url("c.txt"), target_ / "c.txt"));
    // A wrong digest is found after the transfer, and the target must not be left behind for a
    // later call to skip as present.
    EXPECT_FALSE(download_file_simple(url("c.txt"), target_ / "d.txt", c.size(), sha1_hex("other")));
    EXPECT_FALSE(stdfs::exists(target_ / "d.txt"));
    // The first call and the one with the wrong digest reached the server; the skipped one did
    // not.
    EXPECT_EQ(server_.request_count("/c.txt"), 2u);
}

TEST_F(AsyncDownloaderTest, DeadServerAndUnwritableFolderAreReportedNotThrown) {
    // Started and stopped at once to get a well-formed address on which nothing listens any more,
    // so the connection itself fails and not the request.
    FixtureServer closed;
    closed.start();
    const std::string dead_url = closed.base_url() + "/gone.jar";
    closed.stop();
    // A regular file with the name of the folder the second task needs, so that folder cannot be
    // created.
    test::write_text(target_ / "blocker", "a file where a folder should be");
    std::vector<DownloadTask> tasks = {DownloadTask(dead_url, target_ / "gone.jar"),
                                       DownloadTask(url("c.txt"), target_ / "blocker/c.txt")};
    const auto summary = AsyncDownloader(2).download_files(tasks);
    EXPECT_EQ(summary.failed, 2u);
    ASSERT_TRUE(tasks[0].error);
    // The two prefixes keep the causes apart: "Network error: " for a failed transfer, "Error: "
    // for trouble on the local side such as the blocked folder.
    EXPECT_EQ(tasks[0].error->rfind("Network error: ", 0), 0u) << *tasks[0].error;
    ASSERT_TRUE(tasks[1].error);
    EXPECT_EQ(tasks[1].error->rfind("Error: ", 0), 0u) << *tasks[1].error;
    EXPECT_FALSE(stdfs::exists(target_ / "gone.jar"));
    const std::string text = log();
    // The log names the full address when the network failed and the bare file name when the local
    // side did.
    EXPECT_NE(text.find("ERROR    Failed to download " + dead_url + ": "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR    Failed to download c.txt: "), std::string::npos) << text;
}

}  // namespace
}  // namespace quelt
