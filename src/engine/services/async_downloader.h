#pragma once
// The installers' batch downloader: fetches a list of files into a game directory several at a
// time, skips files already present, checks size and SHA-1, and reports per-file progress.
//
// Usage:
//   std::vector<DownloadTask> tasks = {DownloadTask(url, destination, size, sha1)};
//   auto summary = AsyncDownloader(6).download_files(tasks, [](size_t done, size_t total,
//                                                              const std::string& message) {...});
//   if (summary.failed > 0) for (auto& line : summary.errors) Logger::warning(line);
// Nothing throws: every failure ends in the task's `error` and the summary. A destination is only
// ever replaced by a file that passed its checks. Tasks of one batch need distinct destinations.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/error_kind.h"
#include "base/fs/digest_cache.h"
#include "base/text/json_text.h"

namespace quelt {

// One file to fetch and, after a batch, what became of it. Build it with the address and the
// destination, plus what is known of the file; read `downloaded` and `error` after the batch.
struct DownloadTask {
    DownloadTask(std::string url, std::filesystem::path destination, std::optional<std::uint64_t> expected_size = {},
                 std::optional<std::string> expected_sha1 = {}, std::optional<std::string> task_id = {},
                 std::optional<json> post_data = {}, bool use_requests = false);

    std::string url;
    std::filesystem::path destination;
    std::optional<std::uint64_t> expected_size;  // 0 counts as unknown
    std::optional<std::string> expected_sha1;    // lower-case hex; compared exactly
    std::string task_id;                         // the caller's; defaults to `url`
    // Form fields of a POST (a JSON object). Text goes as it is, other values as their JSON text,
    // a list as one field per element, null as an empty value.
    std::optional<json> post_data;
    bool use_requests = false;  // forced on by `post_data`; every build has the full transport

    // Results of the last batch this task was in.
    bool downloaded = false;
    std::optional<std::string> error;
};

// What a batch did, counted per task: success + failed + skipped is the number of tasks.
// Returned by download_files; `errors` holds one line per failed task for the log or a dialog.
struct DownloadFilesSummary {
    size_t success = 0;
    size_t failed = 0;
    size_t skipped = 0;
    std::vector<std::string> errors;  // "<file name>: <message>" per failed task with a message
    std::optional<ErrorKind> failure_kind;  // the kind of the first failure, none when none failed

    // {"success": n, "failed": n, "skipped": n, "errors": [...]}
    json to_json() const;
};

// Tasks dealt with so far, tasks in the batch, and "Skipped: x.jar", "Downloaded: x.jar" or
// "Failed: x.jar". Always called on the thread that called download_files.
using DownloadProgressCallback = std::function<void(size_t completed, size_t total, const std::string& message)>;

// Runs one batch of DownloadTasks with up to `max_workers` transfers at once. Make one per
// batch and call download_files; it holds only its settings.
class AsyncDownloader {
public:
    static constexpr const char* USER_AGENT = "QueltLauncher/2.0";
    static constexpr double TIMEOUT_SEC = 30;

    explicit AsyncDownloader(int max_workers = 4, std::size_t chunk_size = 8192);

    // Blocks until every task is skipped, downloaded or failed. Resets each task's results first.
    DownloadFilesSummary download_files(std::vector<DownloadTask>& tasks,
                                        const DownloadProgressCallback& progress_callback = {},
                                        bool skip_existing = true, bool verify_existing_sha1 = false) const;

    // True when the destination already holds a file the task would accept: the expected size
    // when one is known and, with `verify_sha1`, the expected digest (read through `digests`
    // when set). Without size or digest any present file is accepted, unless
    // `keep_unverifiable` is off.
    bool _should_skip(const DownloadTask& task, bool verify_sha1 = false) const;

    int max_workers;  // transfers at once, at least 1
    // Callers may tune it, but the shared pipeline streams each body straight to disk in the
    // pieces libcurl hands over (at most 16 KiB), so no whole body is ever held in memory.
    std::size_t chunk_size;
    std::string user_agent = USER_AGENT;
    // Remembers present files' digests between checks; none: every check reads the file.
    fs::DigestCache* digests = nullptr;
    // Off for installs that must not take a present file on trust: with nothing to check it
    // against, it is fetched again.
    bool keep_unverifiable = true;
};

// One file with one transfer; true only when it was fetched now (an acceptable file already in
// place is skipped and answers false).
bool download_file_simple(const std::string& url, const std::filesystem::path& destination,
                          std::optional<std::uint64_t> expected_size = {},
                          std::optional<std::string> expected_sha1 = {});

}  // namespace quelt
