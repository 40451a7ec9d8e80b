/*
 * Walks the candidate addresses until one yields a file with the declared size and digest, and
 * gathers the outcome in a single result. Each failure overwrites `last_error`, while `refused`
 * stays set once a delivered build did not match. A later candidate can still succeed after that,
 * so callers must look at `file` first.
 */
#include "engine/updater/update_download.h"

#include <system_error>

#include "base/crypto/digest.h"
#include "base/http/download_file.h"
#include "base/log/logger.h"

namespace quelt {
namespace {

// Why a delivered file may not be handed over, or no value when it may.
std::optional<std::string> digest_problem(const std::filesystem::path& file, const DownloadCandidate& candidate) {
    // A file that cannot be hashed is reported as a problem, not thrown, and so is treated like a
    // mismatch.
    std::string actual;
    try {
        actual = crypto::sha256_file_hex(file.string());
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    // Compares text exactly, so the declared digest has to use the same letter case as the
    // computed one.
    if (actual != candidate.sha256) return "SHA-256 mismatch: expected " + candidate.sha256 + ", got " + actual;
    return std::nullopt;
}

}  // namespace

UpdateDownload download_update(const std::vector<DownloadCandidate>& candidates, const std::filesystem::path& folder,
                               const std::string& suffix, const UpdateProgress& progress) {
    UpdateDownload result;
    // An empty list skips the loop, so the reason for the final log line is set here.
    if (candidates.empty()) result.last_error = "no download address";
    for (size_t index = 0; index < candidates.size(); ++index) {
        const DownloadCandidate& candidate = candidates[index];
        Logger::info("Downloading update from " + candidate.url);
        auto fail = [&](const std::string& error) {
            result.last_error = error;
            Logger::warning("Failed to download from " + candidate.url + ": " + error);
        };
        if (!is_trusted_update_address(candidate.url)) {
            fail("updates are only taken over https");
            continue;
        }
        // Numbered from 1: the second candidate with suffix ".AppImage" writes
        // "update-2.AppImage", apart from whatever the first attempt left.
        const auto destination = folder / ("update-" + std::to_string(index + 1) + suffix);
        http::FileDownloadOptions options{
            // The transfer stops at the first byte past the declared size.
            .expected_size = candidate.size,
            .max_attempts = 1,  // the next candidate is the retry
            .connect_timeout = UPDATE_DOWNLOAD_TIMEOUT_SEC,
            .idle_timeout = UPDATE_DOWNLOAD_TIMEOUT_SEC,
        };
        if (progress) {
            options.on_bytes = [&progress](std::uint64_t received, std::uint64_t announced) {
                // An announced size of 0 means unknown; dropping it spares the receiver a division
                // by zero.
                if (announced != 0) progress(received, announced);
            };
        }
        try {
            http::download_to_file(candidate.url, destination, options);
        } catch (const http::DownloadError& error) {
            // Only this kind means that a body came but was not as declared. Other failures, such
            // as a lost connection, leave `refused` alone.
            if (error.kind() == ErrorKind::bad_data) {
                result.refused = true;
                fail(error.cause() + "; the build is refused");
            } else {
                fail(error.cause());
            }
            continue;
        }
        if (auto problem = digest_problem(destination, candidate)) {
            // A failed removal changes nothing for the caller, since `file` is never set on this
            // path.
            std::error_code ignored;
            std::filesystem::remove(destination, ignored);
            result.refused = true;
            fail(*problem + "; the file was deleted");
            continue;
        }
        Logger::info("Update downloaded to " + destination.string());
        result.file = destination;
        result.platform = candidate.platform;
        return result;
    }
    Logger::error("Failed to download update: " + result.last_error);
    return result;
}

}  // namespace quelt
