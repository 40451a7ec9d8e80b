#include "gamelib/file_batch.h"

#include <algorithm>

#include "gamelib/errors.h"

namespace quelt::gamelib {

http::DownloadItem download_item(const RemoteFile& file, const std::filesystem::path& destination) {
    http::DownloadItem item;
    item.url = file.url;
    item.destination = destination;
    if (file.size >= 0) item.expected_size = static_cast<std::uint64_t>(file.size);
    if (!file.sha1.empty()) item.expected_sha1 = file.sha1;
    return item;
}

void run_file_batch(const std::string& status, const std::vector<http::DownloadItem>& items,
                    const InstallCallbacks& callbacks) {
    callbacks.status(status);
    callbacks.max(static_cast<int64_t>(items.size()));
    if (items.empty()) return;
    http::DownloadOptions options;
    options.max_connections = DOWNLOAD_CONNECTIONS;
    // The bytes to fetch are the sizes of the files that are not already in place; skips are
    // settled before the first transfer starts, so the total is known once data flows.
    std::uint64_t total = 0;
    for (const auto& item : items) total += item.expected_size.value_or(0);
    options.on_item = [&](size_t index, const http::DownloadResult& result, const http::DownloadProgress& progress) {
        if (result.outcome == http::DownloadOutcome::Skipped) total -= std::min(total, items[index].expected_size.value_or(0));
        callbacks.progress(static_cast<int64_t>(progress.items_done));
    };
    options.on_bytes = [&](const http::DownloadProgress& progress) {
        if (total > 0) callbacks.bytes(progress.bytes_received, total);
    };
    auto summary = http::download_all(items, options);
    if (summary.ok()) return;
    std::string message = std::to_string(summary.failed) + " of " + std::to_string(items.size()) +
                          " files could not be downloaded";
    size_t listed = 0;
    for (const auto& result : summary.results) {
        if (!result.failed() || listed == 5) continue;
        message += (listed++ ? "; " : ": ") + result.error;
    }
    throw GameLibError(message, summary.failure_kind());
}

}  // namespace quelt::gamelib
