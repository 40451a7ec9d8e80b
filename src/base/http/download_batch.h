#pragma once
// The launcher's one download pipeline: fetches many files at once over a few reused keep-alive
// connections, checks each against its expected size and digests, and moves it into place only then.
// One file on its own goes through http::download_to_file (download_file.h), which is built on this.
//
// Usage:
//   std::vector<http::DownloadItem> items = {{.url = u, .destination = p, .expected_sha1 = h}};
//   auto summary = http::download_all(items, {.max_connections = 8, .on_item = report});
//   if (!summary.ok()) for (auto& r : summary.results) if (r.failed()) log(r.error);
//
// Per item: a present file that already matches is skipped without network traffic (with a known
// digest the file is hashed, with only a size the size is compared, with neither any file is
// accepted). Otherwise the body streams into a fresh temporary file beside the destination while
// being hashed, is checked, and is renamed over the destination. A failed item never touches the
// destination, and its temporary file is removed. Transient failures (network trouble, 408, 429,
// 5xx) are retried up to `max_attempts`; a size or digest mismatch is retried once; anything else
// (404, a folder that cannot be written) fails at once.
//
// Everything runs on the calling thread, including the callbacks, so they need no locking.
// Nothing throws: every problem ends in the item's result. Items must have distinct destinations.
//
// A DownloadQueue is the same pipeline for a batch that grows while it runs: the files an index
// names join as soon as the index is in, the files of a manifest fetched on another thread join
// when it arrives, and the transfers already running and their connections carry on meanwhile.
// Connections outlive a batch too: the next batch on the same thread reuses them. Where the
// server offers HTTP/2, transfers to it share one connection.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/error_kind.h"
#include "base/fs/digest_cache.h"
#include "base/http/http_client.h"

namespace quelt::http {

struct DownloadItem {
    std::string url;
    std::filesystem::path destination;
    std::optional<std::uint64_t> expected_size = {};  // exact byte count; 0 means an empty file
    std::optional<std::string> expected_sha1 = {};    // lower-case hex, compared exactly
    std::optional<std::string> expected_sha512 = {};  // lower-case hex, compared exactly
    std::optional<Pairs> post_form = {};              // fetch with a form POST of these fields
};

enum class DownloadOutcome { Downloaded, Skipped, Failed };

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    // For failures only. `cause` is one of "Network error: ...", "Size mismatch: expected N, got M",
    // "SHA1 mismatch: expected X, got Y" (or SHA512), "Error: ..." (local files) or "Cancelled";
    // `error` is the destination's file name, ": " and the cause. `kind` says which of these it
    // was: transient (network, 408, 429, 5xx), refused (other 4xx), bad_data (size or digest),
    // local_io or cancelled.
    std::string cause;
    std::string error;
    ErrorKind kind = ErrorKind::bad_data;
    int attempts = 0;  // transfers started for this item

    bool failed() const { return outcome == DownloadOutcome::Failed; }
};

struct DownloadProgress {
    size_t items_done = 0;  // skipped, downloaded or failed so far
    size_t items_total = 0;
    std::uint64_t bytes_received = 0;  // body bytes of every transfer of this batch so far
    std::uint64_t bytes_announced = 0;  // sizes the answers announced (Content-Length) so far; 0: none did
    // Expected sizes of the items that joined and were not skipped (those without one count 0).
    std::uint64_t bytes_expected = 0;
};

struct DownloadOptions {
    size_t max_connections = 8;  // transfers at once; raised to 1 if smaller
    int max_attempts = 3;        // transfers per item at most
    double retry_delay = 0.2;    // seconds before the first retry of an item, doubled after that
    bool skip_existing = true;
    bool verify_existing_sha1 = true;  // hash present files when a digest is known
    fs::DigestCache* digests = nullptr;  // when set, present files' SHA-1 come through it
    std::optional<double> connect_timeout = {};  // none: http::default_timeout()
    std::optional<double> idle_timeout = {};     // none: http::default_timeout()
    Pairs headers = {};  // sent with every request ("User-Agent" here replaces the default)
    const std::atomic<bool>* cancel = nullptr;  // when it turns true, open transfers stop
    // Once per item as it is settled: first every skip in item order, then transfers as they end.
    std::function<void(size_t index, const DownloadResult& result, const DownloadProgress& progress)> on_item = {};
    // As bytes arrive, at most about ten times a second.
    std::function<void(const DownloadProgress& progress)> on_bytes = {};
    // When items join a queue (items_total has grown), before any of them is settled.
    std::function<void(const DownloadProgress& progress)> on_added = {};
};

struct DownloadSummary {
    std::vector<DownloadResult> results;  // one per item, in the items' order
    size_t downloaded = 0;
    size_t skipped = 0;
    size_t failed = 0;
    bool cancelled = false;
    std::uint64_t bytes_received = 0;

    bool ok() const { return failed == 0 && !cancelled; }
    // What a failed batch reports as its kind: cancelled when it was, else its first failure's.
    ErrorKind failure_kind() const;
};

// Usage:
//   http::DownloadQueue queue(options);
//   const size_t index = queue.add(index_item);   // on_item for it may add() what it names
//   queue.hold();                                  // run() may not end before the release()
//   std::thread feed([&] { queue.add(fetch_manifest_items()); queue.release(); });
//   auto summary = queue.run();
//   feed.join();
// add(), hold() and release() are safe from any thread, before run() or while it runs (its
// callbacks included). Indexes follow the order of the add() calls. After a cancel, run() returns
// without waiting for holds, and items added later are never fetched.
class DownloadQueue {
public:
    explicit DownloadQueue(DownloadOptions options = {});
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    size_t add(DownloadItem item);  // the item's index
    void add(std::vector<DownloadItem> items);
    void hold();
    void release();
    // Blocks until every item is settled and no hold is left (or the queue is cancelled).
    DownloadSummary run();

private:
    class Runner;
    std::unique_ptr<Runner> runner_;
};

// Blocks until every item is downloaded, skipped or failed (or the batch is cancelled).
DownloadSummary download_all(const std::vector<DownloadItem>& items, const DownloadOptions& options = {});

// True when `item.destination` already holds a file the item would accept: it exists, has the
// expected size when one is known and, with `verify_sha1`, has the digests the item names (its
// SHA-1 through `digests` when given, so an unchanged file is not read again).
bool destination_matches(const DownloadItem& item, bool verify_sha1, fs::DigestCache* digests = nullptr);

}  // namespace quelt::http
