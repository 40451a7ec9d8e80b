#pragma once
// One file from one address, the way every single download of the launcher goes: the body
// streams into a temporary file beside the destination, is checked against the size and digests
// the caller knows, and only then replaces the destination. On any failure the temporary file is
// removed and a file already at the destination stays exactly as it was.
//
// Usage:
//   http::download_to_file(url, mods / "sodium.jar", {.expected_sha1 = sha1, .expected_sha512 = sha512});
//   catch (const http::DownloadError& e) { if (e.kind() == ErrorKind::refused) ... }
//
// It is the download pipeline with one item and no skipping: the present file is always
// replaced, transient failures are tried again (`max_attempts`) and a bad body once.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/errors/error_kind.h"
#include "base/http/http_client.h"

namespace quelt::http {

struct FileDownloadOptions {
    std::optional<std::uint64_t> expected_size = {};
    std::optional<std::string> expected_sha1 = {};    // lower-case hex
    std::optional<std::string> expected_sha512 = {};  // lower-case hex
    std::optional<Pairs> post_form = {};              // fetch with a form POST of these fields
    int max_attempts = 3;
    std::optional<double> connect_timeout = {};  // none: http::default_timeout()
    std::optional<double> idle_timeout = {};     // none: http::default_timeout()
    const std::atomic<bool>* cancel = nullptr;
    // As bytes arrive, at most about ten times a second; `announced` is the answer's
    // Content-Length, 0 when it gave none.
    std::function<void(std::uint64_t received, std::uint64_t announced)> on_bytes = {};
};

// Why a download failed. what() is "<file name>: <cause>", cause() the part after the name
// ("Network error: ...", "Size mismatch: ...", "SHA1 mismatch: ...", "Error: ..." for the
// local disk, "Cancelled"). kind(): transient, refused (4xx), bad_data (size or digest),
// local_io or cancelled.
class DownloadError : public KindedError {
public:
    DownloadError(const std::string& message, std::string cause, ErrorKind kind)
        : KindedError(message, kind), cause_(std::move(cause)) {}
    const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

// Blocks until `destination` holds the checked file; throws DownloadError otherwise.
void download_to_file(const std::string& url, const std::filesystem::path& destination,
                      const FileDownloadOptions& options = {});

}  // namespace quelt::http
