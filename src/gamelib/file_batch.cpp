#include "gamelib/file_batch.h"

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
    options.on_item = [&](size_t, const http::DownloadResult&, const http::DownloadProgress& progress) {
        callbacks.progress(static_cast<int64_t>(progress.items_done));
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
    throw GameLibError(message);
}

}  // namespace quelt::gamelib
