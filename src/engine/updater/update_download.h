#pragma once
// Fetches the new build from the first candidate address that delivers one, through the
// launcher's one download pipeline, and holds it to what the signed answer declared: a body
// longer than the declared size is cut off and refused, and a build whose SHA-256 differs is
// deleted. Neither is ever handed over.
//
// Usage:
//   auto got = download_update(info.download_urls, work_folder, ".AppImage",
//                              [](std::uint64_t done, std::uint64_t total) { ... });
//   if (got.file) prepare(*got.file); else if (got.refused) tell_checksum(); else tell_failed();
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/updater/update_record.h"

namespace quelt {

constexpr double UPDATE_DOWNLOAD_TIMEOUT_SEC = 30;

// (bytes so far, bytes announced); called only when the server announced a size.
using UpdateProgress = std::function<void(std::uint64_t downloaded, std::uint64_t total)>;

struct UpdateDownload {
    // Members have explicit initialisers so designated initialisers may name any subset.
    std::optional<std::filesystem::path> file = {};  // the checked build
    std::string platform = {};                       // the candidate platform that delivered it
    bool refused = false;                            // a build arrived but not as declared (size, digest)
    std::string last_error = {};                     // why the last candidate failed
};

// Tries `candidates` in order; each new attempt gets a file of its own named "update-N<suffix>"
// in `folder` (which must exist). A build must have its candidate's size and SHA-256; a file that
// does not is removed. Addresses that is_trusted_update_address refuses fail without a request.
// Never throws.
UpdateDownload download_update(const std::vector<DownloadCandidate>& candidates, const std::filesystem::path& folder,
                               const std::string& suffix, const UpdateProgress& progress = {});

}  // namespace quelt
