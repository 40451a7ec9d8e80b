/*
 * Fetches a batch of files through the shared download pipeline and records the outcome on each
 * task and in a summary. A first pass settles the tasks whose file can stay and lists the others
 * by index; those become pipeline items in the same order. The item callback then maps each result
 * back to its task, and a final handler settles whatever an exception left open. The summary,
 * counters and flags are locals of one call, so the downloader itself carries nothing from batch
 * to batch.
 */
#include "engine/services/async_downloader.h"

#include <algorithm>
#include <system_error>

#include "base/crypto/digest.h"
#include "base/http/download_batch.h"
#include "base/log/logger.h"

namespace quelt {

namespace {

namespace stdfs = std::filesystem;

// These have to equal the openings of the pipeline's cause texts. log_failure recognises failures
// by them, and a cause with another opening is not logged there.
const std::string NETWORK_ERROR = "Network error: ";
const std::string LOCAL_ERROR = "Error: ";

std::string file_name(const DownloadTask& task) {
    return task.destination.filename().string();
}

// A number 3 becomes "3" and true becomes "true"; text goes without JSON quotes.
std::string form_value(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// {"id": [1, 2], "tag": null} gives id=1, id=2 and an empty tag. An empty list adds no field, and
// data that is not an object gives no fields.
http::Pairs form_fields(const json& post_data) {
    http::Pairs fields;
    if (!post_data.is_object()) return fields;
    for (const auto& [name, value] : post_data.items()) {
        if (value.is_array()) {
            for (const auto& element : value) fields.emplace_back(name, form_value(element));
        } else {
            fields.emplace_back(name, form_value(value));
        }
    }
    return fields;
}

// Both the check of present files and the transfer build their item here, so they share one idea
// of what is expected.
http::DownloadItem to_item(const DownloadTask& task) {
    http::DownloadItem item;
    item.url = task.url;
    item.destination = task.destination;
    // The pipeline reads 0 as "must be empty"; callers of this downloader mean "not known".
    if (task.expected_size && *task.expected_size != 0) item.expected_size = task.expected_size;
    item.expected_sha1 = task.expected_sha1;
    if (task.post_data) item.post_form = form_fields(*task.post_data);
    return item;
}

// The failures the log must name: transport trouble by address, local trouble by file.
// Size and digest mismatches are only the task's business.
void log_failure(const DownloadTask& task, const std::string& cause) {
    if (cause.starts_with(NETWORK_ERROR)) {
        Logger::error("Failed to download " + task.url + ": " + cause.substr(NETWORK_ERROR.size()));
    } else if (cause.starts_with(LOCAL_ERROR)) {
        Logger::error("Failed to download " + file_name(task) + ": " + cause.substr(LOCAL_ERROR.size()));
    }
}

}  // namespace

// Members are initialised in the order of their declaration, and this relies on it. `task_id`
// falls back to the member `url`, since the parameter has already been moved from, and
// `use_requests` looks at the member `post_data` for the same reason.
DownloadTask::DownloadTask(std::string url_, std::filesystem::path destination_,
                           std::optional<std::uint64_t> expected_size_, std::optional<std::string> expected_sha1_,
                           std::optional<std::string> task_id_, std::optional<json> post_data_, bool use_requests_)
    : url(std::move(url_)),
      destination(std::move(destination_)),
      expected_size(expected_size_),
      expected_sha1(std::move(expected_sha1_)),
      task_id(task_id_.value_or(url)),
      post_data(std::move(post_data_)),
      use_requests(use_requests_ || post_data.has_value()) {}

// `failure_kind` is not part of the JSON.
json DownloadFilesSummary::to_json() const {
    json out = json::object();
    out["success"] = success;
    out["failed"] = failed;
    out["skipped"] = skipped;
    out["errors"] = errors;
    return out;
}

// Zero or a negative count becomes 1, which also keeps the later cast to size_t from producing a
// huge number.
AsyncDownloader::AsyncDownloader(int max_workers_, std::size_t chunk_size_)
    : max_workers(std::max(1, max_workers_)), chunk_size(chunk_size_) {}

// The answer is settled by the matching call in the middle; everything after it only explains a
// refusal in the log.
bool AsyncDownloader::_should_skip(const DownloadTask& task, bool verify_sha1) const {
    std::error_code error;
    // A check that fails with an error also answers false, so the file is fetched.
    if (!stdfs::exists(task.destination, error)) return false;
    const http::DownloadItem item = to_item(task);
    // A digest counts as something to check against only when `verify_sha1` is on. With
    // `keep_unverifiable` off, a task with a digest but no size is therefore fetched again if
    // digests are not being verified.
    if (!keep_unverifiable && !item.expected_size && !(verify_sha1 && item.expected_sha1)) return false;
    if (http::destination_matches(item, verify_sha1, digests)) return true;
    // Refused: say why, for whoever reads a debug log.
    const auto size = stdfs::file_size(task.destination, error);
    // The size is tested first, so a file of the wrong size is not hashed just for the log.
    if (item.expected_size && (error || size != *item.expected_size)) {
        Logger::debug("Size mismatch for " + file_name(task) + ": expected " + std::to_string(*item.expected_size) +
                      ", got " + (error ? error.message() : std::to_string(size)));
    } else if (verify_sha1 && item.expected_sha1) {
        std::string actual;
        // An unreadable file must not end the batch over a log line, so the error text stands in
        // for the digest.
        try {
            actual = digests ? digests->sha1(task.destination) : crypto::sha1_file_hex(task.destination.string());
        } catch (const std::exception& e) {
            actual = e.what();
        }
        Logger::debug("SHA1 mismatch for " + file_name(task) + ": expected " + *item.expected_sha1 + ", got " + actual);
    }
    return false;
}

DownloadFilesSummary AsyncDownloader::download_files(std::vector<DownloadTask>& tasks,
                                                     const DownloadProgressCallback& progress_callback,
                                                     bool skip_existing, bool verify_existing_sha1) const {
    DownloadFilesSummary summary;
    const size_t total = tasks.size();
    size_t completed = 0;
    // Counts every settled task, whether skipped, downloaded or failed, so `completed` reaches
    // `total` once each task has been reported once.
    auto report = [&](const std::string& message) {
        ++completed;
        if (progress_callback) progress_callback(completed, total, message);
    };

    // Maps item positions to task positions: if the second of three tasks is skipped, this holds 0
    // and 2, and item 1 belongs to task 2.
    std::vector<size_t> to_fetch;
    for (size_t index = 0; index < tasks.size(); ++index) {
        DownloadTask& task = tasks[index];
        // Cleared before the skip check, so a task reused from an earlier batch does not keep its
        // old result.
        task.downloaded = false;
        task.error.reset();
        if (skip_existing && _should_skip(task, verify_existing_sha1)) {
            ++summary.skipped;
            report("Skipped: " + file_name(task));
        } else {
            to_fetch.push_back(index);
        }
    }
    // An empty task list ends here too, with a summary of zeros.
    if (to_fetch.empty()) {
        Logger::info("All " + std::to_string(total) + " files already exist, skipping download");
        return summary;
    }
    Logger::info("Downloading " + std::to_string(to_fetch.size()) + " files (" + std::to_string(summary.skipped) +
                 " skipped)");
    Logger::info("Using " + std::to_string(max_workers) + " parallel workers");

    // Must run once per fetched task, as it moves the counters and the progress. `task.error` has
    // to be set before a failure is settled, or the summary gets no line for it.
    auto settle = [&](DownloadTask& task, bool success) {
        if (success) {
            ++summary.success;
            task.downloaded = true;
            report("Downloaded: " + file_name(task));
            return;
        }
        ++summary.failed;
        if (task.error && !task.error->empty()) summary.errors.push_back(file_name(task) + ": " + *task.error);
        report("Failed: " + file_name(task));
    };

    std::vector<http::DownloadItem> items;
    items.reserve(to_fetch.size());
    // Items follow the order of `to_fetch`; the callback depends on equal positions in both.
    for (const size_t index : to_fetch) items.push_back(to_item(tasks[index]));
    std::vector<bool> settled(items.size(), false);

    http::DownloadOptions options;
    options.max_connections = static_cast<size_t>(max_workers);
    options.max_attempts = 1;  // the installers decide what a failed file means; no retries here
    options.skip_existing = false;  // decided above, with this downloader's own rules
    options.connect_timeout = TIMEOUT_SEC;
    options.idle_timeout = TIMEOUT_SEC;
    options.headers = {{"User-Agent", user_agent}};
    // Captures the locals by reference, which holds because download_all runs within their scope.
    options.on_item = [&](size_t item_index, const http::DownloadResult& result, const http::DownloadProgress&) {
        // Marked before anything below can throw, for instance the caller's progress callback, so
        // the handler after the transfer does not count this item twice.
        settled[item_index] = true;
        DownloadTask& task = tasks[to_fetch[item_index]];
        const bool success = result.outcome == http::DownloadOutcome::Downloaded;
        if (success) {
            Logger::debug("Downloaded: " + file_name(task));
        } else {
            task.error = result.cause;
            // Only the first kind is kept; later failures add to the count and the error lines.
            if (!summary.failure_kind) summary.failure_kind = result.kind;
            log_failure(task, result.cause);
        }
        settle(task, success);
    };

    try {
        http::download_all(items, options);
    } catch (const std::exception& e) {
        // The pipeline reports through its results; this is for what it could not (memory, ...).
        for (size_t item_index = 0; item_index < items.size(); ++item_index) {
            // Items that already reported keep their result; only the open ones become failures,
            // so the three counts still add up to the number of tasks.
            if (settled[item_index]) continue;
            DownloadTask& task = tasks[to_fetch[item_index]];
            Logger::error("Unexpected error downloading " + file_name(task) + ": " + e.what());
            task.error = e.what();
            if (!summary.failure_kind) summary.failure_kind = error_kind_of(e);
            settle(task, false);
        }
    }

    Logger::info("Download complete: " + std::to_string(summary.success) + " success, " +
                 std::to_string(summary.failed) + " failed, " + std::to_string(summary.skipped) + " skipped");
    return summary;
}

bool download_file_simple(const std::string& url, const std::filesystem::path& destination,
                          std::optional<std::uint64_t> expected_size, std::optional<std::string> expected_sha1) {
    std::vector<DownloadTask> tasks{DownloadTask(url, destination, expected_size, std::move(expected_sha1))};
    // A skipped file leaves `success` at 0, hence false. The defaults apply: a present file may be
    // skipped, and its digest is not verified.
    return AsyncDownloader(1).download_files(tasks).success == 1;
}

}  // namespace quelt
