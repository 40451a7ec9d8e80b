/*
 * Runs download_all and DownloadQueue against a local HTTP server and checks both the summary and
 * the files left on disk. A typical test fills a served folder or registers handlers, starts the
 * server, builds items from its base URL and compares outcomes, attempts and request counts.
 * Request counts show whether the network was used at all, and counting the files in the target
 * folder shows whether temporary files were removed. The server must be started before URLs are
 * built, because its address is read from the running server.
 */
#include "base/http/download_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/crypto/digest.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt::http {
namespace {

using quelt::test::FixtureServer;
using quelt::test::TempDir;

// crypto::sha1 gives raw bytes while the expected digests are written in hex, so both steps are
// needed.
std::string sha1_hex(const std::string& data) {
    return crypto::to_hex(crypto::sha1(data));
}

// Looks into subfolders and counts regular files only, so created folders do not matter but a
// temporary file under any name does.
size_t leftover_files(const std::filesystem::path& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

TEST(DownloadBatch, FetchesManyFilesThenSkipsThemWithoutTraffic) {
    TempDir served, target;
    std::vector<DownloadItem> items;
    // Lengths run from 1000 to 5403 bytes and no two are equal, and the files share seven folders,
    // so parallel transfers need the same folder at the same time.
    for (unsigned i = 0; i < 120; ++i) {
        const std::string content = test::payload(1000 + i * 37, i);
        const std::string name = "objects/" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".bin";
        test::write_text(served / name, content);
        // The URL stays empty here, as the server has no address until it is started further down.
        DownloadItem item{.url = "", .destination = target / name};
        // A mix of what callers know: both checks, size only, digest only, nothing.
        if (i % 4 != 2) item.expected_size = content.size();
        if (i % 4 < 2 || i % 4 == 2) item.expected_sha1 = sha1_hex(content);
        items.push_back(std::move(item));
    }
    FixtureServer server;
    server.serve_directory("/", served.path());
    server.start();
    for (size_t i = 0; i < items.size(); ++i) {
        // The destination tree mirrors the served tree, so the path relative to the target folder
        // is also the path on the server.
        items[i].url = server.base_url() + "/" + std::filesystem::relative(items[i].destination, target.path()).string();
    }

    std::vector<size_t> done_counts;
    // done_counts is filled without a lock, so the test relies on the on_item calls not
    // overlapping, whatever number of connections is open.
    const auto first = download_all(items, {.max_connections = 8, .on_item = [&](size_t, const DownloadResult& r,
                                                                                 const DownloadProgress& p) {
                                                EXPECT_EQ(r.outcome, DownloadOutcome::Downloaded) << r.error;
                                                done_counts.push_back(p.items_done);
                                            }});
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(first.downloaded, items.size());
    EXPECT_EQ(done_counts.size(), items.size());
    // The last call must already see the full count; an item counted only after its callback would
    // leave 119 here.
    EXPECT_EQ(done_counts.back(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto rel = std::filesystem::relative(items[i].destination, target.path());
        ASSERT_EQ(test::read_text(items[i].destination), test::read_text(served / rel.string())) << rel;
    }
    EXPECT_EQ(leftover_files(target.path()), items.size());  // no temporary files stay behind
    EXPECT_LE(server.connection_count(), 8u);                // connections are kept alive and reused

    // Clears the requests of the first run, so that the zero below speaks for the second run
    // alone.
    server.reset_counts();
    // Every file is now present and matches what its item knows, so each is judged from disk.
    const auto second = download_all(items);
    EXPECT_EQ(second.skipped, items.size());
    EXPECT_EQ(server.total_requests(), 0u);
}

TEST(DownloadBatch, PresentFilesAreJudgedByWhatIsKnown) {
    TempDir served, target;
    const std::string good = "the real content";
    test::write_text(served / "f.bin", good);
    FixtureServer server;
    server.serve_directory("/", served.path());
    server.start();
    const std::string url = server.base_url() + "/f.bin";
    // Has the same 16 characters in capitals: a size check accepts it and only a digest can tell
    // the difference.
    const std::string wrong_same_size = "THE REAL CONTENT";

    struct Case {
        std::string name;
        std::string present;
        // An empty optional in size or sha1 means that the caller does not know the value, so it
        // cannot be held against the file.
        std::optional<std::uint64_t> size;
        std::optional<std::string> sha1;
        bool verify_sha1;
        // Decides all three expectations below: the number of requests, the outcome and which
        // content ends up on disk.
        bool fetched;
    };
    const std::vector<Case> cases = {
        {"valid with digest", good, good.size(), sha1_hex(good), true, false},
        {"same size, wrong bytes, digest known", wrong_same_size, good.size(), sha1_hex(good), true, true},
        {"same size, wrong bytes, digest not checked", wrong_same_size, good.size(), sha1_hex(good), false, false},
        {"wrong size", "short", good.size(), std::nullopt, true, true},
        {"nothing known", "anything", std::nullopt, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = target / "f.bin";
        // All cases share one path, so the file is written anew each time; otherwise a case would
        // find what the previous one downloaded.
        test::write_text(path, c.present);
        server.reset_counts();
        const auto summary = download_all({{.url = url, .destination = path, .expected_size = c.size, .expected_sha1 = c.sha1}},
                                          {.verify_existing_sha1 = c.verify_sha1});
        EXPECT_EQ(server.total_requests(), c.fetched ? 1u : 0u);
        EXPECT_EQ(summary.results[0].outcome, c.fetched ? DownloadOutcome::Downloaded : DownloadOutcome::Skipped);
        // A skipped file is left exactly as it was, even when its bytes are wrong but the digest
        // was not to be checked.
        EXPECT_EQ(test::read_text(path), c.fetched ? good : c.present);
    }
}

TEST(DownloadBatch, ChecksumMismatchIsRetriedOnceThenSucceeds) {
    TempDir target;
    const std::string good = test::payload(5000, 1);
    // Atomic because the handler runs on the server's threads and not on the test's.
    std::atomic<int> calls{0};
    FixtureServer server;
    server.get("/flaky", [&](const auto&, auto& res) {
        // The first answer has the right length, 5000 bytes, but other bytes, so it passes the
        // size check and fails on the digest. The postfix increment yields 0 for the first call
        // only.
        res.set_content(calls++ == 0 ? test::payload(5000, 2) : good, "application/octet-stream");
    });
    server.start();

    const auto summary = download_all({{.url = server.base_url() + "/flaky", .destination = target / "a.jar",
                                        .expected_size = good.size(), .expected_sha1 = sha1_hex(good)}},
                                      {.retry_delay = 0.01});
    EXPECT_TRUE(summary.ok()) << summary.results[0].error;
    // attempts counts the first try as well: one mismatch and one success make 2.
    EXPECT_EQ(summary.results[0].attempts, 2);
    EXPECT_EQ(test::read_text(target / "a.jar"), good);
}

TEST(DownloadBatch, PersistentMismatchFailsAndKeepsTheOldFile) {
    TempDir target;
    const std::string good = test::payload(4000, 1);
    const std::string bad = test::payload(4000, 9);
    FixtureServer server;
    server.serve_text("/bad", bad);
    // Five bytes longer than the 4000 expected below; that item has no digest, so only the size
    // can reject it.
    server.serve_text("/long", good + "extra");
    server.start();
    // Only lib.jar exists beforehand. Next to new.jar it shows both sides of the rule: a failed
    // download neither replaces an old file nor creates a new one.
    test::write_text(target / "lib.jar", "old content");

    const auto summary = download_all(
        {{.url = server.base_url() + "/bad", .destination = target / "lib.jar", .expected_sha1 = sha1_hex(good)},
         {.url = server.base_url() + "/bad", .destination = target / "new.jar", .expected_sha1 = sha1_hex(good)},
         {.url = server.base_url() + "/long", .destination = target / "long.jar", .expected_size = good.size()}},
        {.max_attempts = 5, .retry_delay = 0.01});
    EXPECT_EQ(summary.failed, 3u);
    EXPECT_FALSE(summary.ok());
    EXPECT_EQ(summary.results[0].attempts, 2);  // a mismatch is retried once, however many attempts are allowed
    // error is the file name, a colon and the cause; cause, checked below, comes without the file
    // name.
    EXPECT_EQ(summary.results[0].error,
              "lib.jar: SHA1 mismatch: expected " + sha1_hex(good) + ", got " + sha1_hex(bad));
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(summary.results[2].cause.rfind("Size mismatch: expected 4000", 0), 0u) << summary.results[2].cause;
    EXPECT_EQ(summary.results[2].kind, ErrorKind::bad_data);
    EXPECT_EQ(test::read_text(target / "lib.jar"), "old content");
    EXPECT_FALSE(std::filesystem::exists(target / "new.jar"));
    // The one file left is the old lib.jar, so the failed attempts have removed their temporary
    // files.
    EXPECT_EQ(leftover_files(target.path()), 1u);
}

TEST(DownloadBatch, RetriesServerTroubleButNotMissingFiles) {
    TempDir target;
    std::atomic<int> unstable_calls{0};
    FixtureServer server;
    server.get("/unstable", [&](const auto&, auto& res) {
        // Calls 0 and 1 answer 503 and the third succeeds, which is exactly the last of the three
        // attempts allowed below.
        if (unstable_calls++ < 2) {
            res.status = 503;
            return;
        }
        res.set_content("finally", "text/plain");
    });
    server.serve_text("/always-down", "down", "text/plain", 500);
    server.start();

    const auto summary = download_all({{.url = server.base_url() + "/unstable", .destination = target / "u"},
                                       {.url = server.base_url() + "/missing", .destination = target / "m"},
                                       {.url = server.base_url() + "/always-down", .destination = target / "d"}},
                                      {.max_attempts = 3, .retry_delay = 0.01});
    EXPECT_EQ(summary.results[0].outcome, DownloadOutcome::Downloaded);
    EXPECT_EQ(summary.results[0].attempts, 3);
    EXPECT_EQ(test::read_text(target / "u"), "finally");

    EXPECT_EQ(summary.results[1].outcome, DownloadOutcome::Failed);
    // A 404 is final: one attempt although three are allowed, confirmed by the server's own count.
    EXPECT_EQ(summary.results[1].attempts, 1);
    EXPECT_EQ(server.request_count("/missing"), 1u);
    EXPECT_NE(summary.results[1].error.find("m: Network error: "), std::string::npos);
    EXPECT_NE(summary.results[1].error.find("404"), std::string::npos);
    EXPECT_EQ(summary.results[1].kind, ErrorKind::refused);
    EXPECT_EQ(summary.failure_kind(), ErrorKind::refused);  // the first failure speaks for the batch

    // A 500 counts as passing trouble, so all three attempts are used and the kind stays transient
    // even after the last one.
    EXPECT_EQ(summary.results[2].attempts, 3);
    EXPECT_EQ(server.request_count("/always-down"), 3u);
    EXPECT_EQ(summary.results[2].kind, ErrorKind::transient);
    // Only "u" was completed.
    EXPECT_EQ(leftover_files(target.path()), 1u);
}

TEST(DownloadBatch, DeadServerAndStalledServerFailAsNetworkErrors) {
    TempDir target;
    int dead_port = 0;
    {
        // Takes a port from a running server and lets the server go at the end of the block, which
        // leaves a port number where nothing is expected to listen.
        FixtureServer gone;
        gone.start();
        dead_port = gone.port();
    }
    FixtureServer server;
    // The answer begins and then pauses for 900 ms, three times the idle timeout set below, so the
    // connection succeeds and it is the silence that must end it.
    server.get("/stall", test::stalling_handler("part", std::chrono::milliseconds(900), "rest"));
    server.start();

    const auto start = std::chrono::steady_clock::now();
    const auto summary = download_all(
        {{.url = "http://127.0.0.1:" + std::to_string(dead_port) + "/x", .destination = target / "x"},
         {.url = server.base_url() + "/stall", .destination = target / "s"}},
        {.max_attempts = 1, .idle_timeout = 0.3});
    // Less than the 900 ms pause, so this holds only if the transfer was cut off and not waited
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(850));
    for (const auto& result : summary.results) {
        EXPECT_EQ(result.outcome, DownloadOutcome::Failed);
        EXPECT_EQ(result.cause.rfind("Network error: ", 0), 0u) << result.cause;
        EXPECT_EQ(result.kind, ErrorKind::transient);
    }
    EXPECT_EQ(leftover_files(target.path()), 0u);
}

TEST(DownloadBatch, PostsFormFieldsWhenAsked) {
    TempDir target;
    FixtureServer server;
    // Only POST is registered for this path, so a plain GET would not get this answer.
    server.post("/file", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("body for " + req.get_param_value("name"), "application/octet-stream");
    });
    server.start();

    const auto summary = download_all({{.url = server.base_url() + "/file", .destination = target / "mods" / "a.jar",
                                        .post_form = Pairs{{"name", "a b.jar"}}}},
                                      {.headers = {{"User-Agent", "QueltLauncher/2.0"}}});
    EXPECT_TRUE(summary.ok()) << summary.results[0].error;
    EXPECT_EQ(test::read_text(target / "mods" / "a.jar"), "body for a b.jar");
}

TEST(DownloadBatch, CancellationStopsOpenTransfersAndLeavesNoPartialFiles) {
    TempDir target;
    FixtureServer server;
    server.get("/slow", test::stalling_handler("first bytes", std::chrono::milliseconds(800), "rest"));
    server.start();

    // The batch is given the address and watches the flag while running, so the variable must
    // outlive the call.
    std::atomic<bool> cancel{false};
    std::vector<DownloadItem> items;
    for (int i = 0; i < 4; ++i) items.push_back({.url = server.base_url() + "/slow", .destination = target / std::to_string(i)});
    // The flag is raised by the first bytes to arrive. With two connections and answers that pause
    // for 800 ms, the other two items are still waiting at that moment.
    const auto summary = download_all(items, {.max_connections = 2, .cancel = &cancel,
                                              .on_bytes = [&](const DownloadProgress&) { cancel = true; }});
    EXPECT_TRUE(summary.cancelled);
    // Items that were never started count as failed too, so every item has a result; the last one
    // shows the cause they are given.
    EXPECT_EQ(summary.failed, 4u);
    EXPECT_EQ(summary.results[3].cause, "Cancelled");
    EXPECT_EQ(summary.failure_kind(), ErrorKind::cancelled);
    EXPECT_EQ(leftover_files(target.path()), 0u);
}

TEST(DownloadBatch, EmptyBatchDoesNothing) {
    bool called = false;
    // An empty batch counts as a success: ok() is true with no results, and on_item is not called.
    const auto summary = download_all({}, {.on_item = [&](size_t, const auto&, const auto&) { called = true; }});
    EXPECT_TRUE(summary.ok());
    EXPECT_TRUE(summary.results.empty());
    EXPECT_FALSE(called);
}

// What an index names joins from the batch's own callback, what a manifest fetched elsewhere
// names joins from another thread; the one running batch takes both, counts never run ahead of
// the total, and the next batch on this thread starts on the connections already open.
TEST(DownloadQueue, ItemsJoinWhileItRunsAndConnectionsCarryOver) {
    TempDir served, target;
    std::vector<DownloadItem> items;
    // The 50 items are split by index: 0 is added before the run, 1 to 19 from the callback, 20 to
    // 39 from the other thread, and 40 to 49 form the second batch.
    for (unsigned i = 0; i < 50; ++i) {
        const std::string content = test::payload(500 + i * 11, i);
        const std::string name = "f" + std::to_string(i);
        test::write_text(served / name, content);
        // url holds only the file name for now; the server's address is put in front once it is
        // running.
        items.push_back({.url = name, .destination = target / ("d" + std::to_string(i % 5)) / name,
                         .expected_size = content.size(), .expected_sha1 = sha1_hex(content)});
    }
    FixtureServer server;
    server.serve_directory("/", served.path());
    server.start();
    for (auto& item : items) item.url = server.base_url() + "/" + item.url;

    size_t announced = 0, most_done = 0;
    bool ahead = false;
    // The callback needs the queue that is still being constructed with it, so it goes through
    // this pointer, which is set before the first add.
    DownloadQueue* running = nullptr;
    DownloadQueue queue({.max_connections = 4,
                         .on_item = [&](size_t index, const DownloadResult& result, const DownloadProgress& progress) {
                             EXPECT_FALSE(result.failed()) << result.error;
                             // Remembered in a flag, since a later announcement would hide that
                             // the count had once been ahead.
                             ahead = ahead || progress.items_done > announced;
                             most_done = progress.items_done;
                             // Index 0 settles once, so these 19 items join exactly once. Adding
                             // from inside the callback also requires that the queue does not
                             // block on itself there.
                             if (index == 0) running->add(std::vector<DownloadItem>(items.begin() + 1, items.begin() + 20));
                         },
                         .on_added = [&](const DownloadProgress& progress) {
                             EXPECT_GE(progress.items_total, announced);
                             announced = progress.items_total;
                         }});
    running = &queue;
    EXPECT_EQ(queue.add(items[0]), 0u);
    // Keeps run() from finishing when the queue runs empty. It has to come before run(): the first
    // 20 files may well be done before the other thread adds anything.
    queue.hold();
    std::thread feed([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // long after the rest settled
        queue.add(std::vector<DownloadItem>(items.begin() + 20, items.begin() + 40));
        // Pairs with hold(); without it run() would go on waiting for more items.
        queue.release();
    });
    const auto summary = queue.run();
    // The thread uses locals of this test by reference, so it must end before they go out of
    // scope.
    feed.join();
    EXPECT_TRUE(summary.ok());
    // 1 + 19 + 20 items; the last ten have not been given to this queue.
    EXPECT_EQ(summary.downloaded, 40u);
    EXPECT_EQ(most_done, 40u);
    EXPECT_EQ(announced, 40u);
    EXPECT_FALSE(ahead) << "a file was counted before the total included it";
    // The served name is whatever follows the last slash of the URL.
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(test::read_text(items[i].destination), test::read_text(served / items[i].url.substr(items[i].url.rfind('/') + 1)));

    const auto next = download_all(std::vector<DownloadItem>(items.begin() + 40, items.end()), {.max_connections = 4});
    EXPECT_EQ(next.downloaded, 10u);
    // The server counts connections over both batches, so four in total means that the second one
    // reused what the first had open.
    EXPECT_LE(server.connection_count(), 4u) << "the second batch opened connections of its own";
}

}  // namespace
}  // namespace quelt::http
