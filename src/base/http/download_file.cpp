/*
 * Runs the download pipeline for a single file. The caller's settings are split between a
 * one-connection batch and its only item, and a failure reported in the summary is thrown on as a
 * DownloadError.
 */
#include "base/http/download_file.h"

#include "base/http/download_batch.h"

namespace quelt::http {

void download_to_file(const std::string& url, const std::filesystem::path& destination,
                      const FileDownloadOptions& options) {
    DownloadOptions batch{
        .max_connections = 1,
        .max_attempts = options.max_attempts,
        .skip_existing = false,
        .connect_timeout = options.connect_timeout,
        .idle_timeout = options.idle_timeout,
        .cancel = options.cancel,
    };
    if (options.on_bytes) {
        // `options` is held by reference, so this callback must not outlive the call.
        batch.on_bytes = [&options](const DownloadProgress& progress) {
            options.on_bytes(progress.bytes_received, progress.bytes_announced);
        };
    }
    const DownloadItem item{.url = url,
                            .destination = destination,
                            .expected_size = options.expected_size,
                            .expected_sha1 = options.expected_sha1,
                            .expected_sha512 = options.expected_sha512,
                            .post_form = options.post_form};
    const auto summary = download_all({item}, batch);
    // One item gives one result; at() throws on an empty list instead of reading past it.
    const DownloadResult& result = summary.results.at(0);
    if (result.failed()) throw DownloadError(result.error, result.cause, result.kind);
}

}  // namespace quelt::http
