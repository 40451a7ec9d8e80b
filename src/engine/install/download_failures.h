#pragma once
// Pack installs are all or nothing: a pack missing one of its files may not start, or start
// without what its maker meant. The installers end here after fetching, and the message names
// the files that failed, e.g. "Failed to download 2 files. a.jar: ...; b.jar: ...".
#include "engine/services/async_downloader.h"

namespace quelt {

// Throws std::runtime_error when `summary` counts a failure; its message holds the count and the
// first three of `errors`.
void require_all_downloaded(const DownloadFilesSummary& summary);

}  // namespace quelt
