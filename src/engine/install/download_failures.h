#pragma once
// Pack installs are all or nothing: a pack missing one of its files may not start, or start
// without what its maker meant. The installers end here after fetching, and the message names
// the files that failed, e.g. "Failed to download 2 files. a.jar: ...; b.jar: ...".
#include "engine/services/async_downloader.h"

namespace quelt {

// Throws a KindedError (a std::runtime_error) when `summary` counts a failure; its message holds
// the count and the first three of `errors`, its kind the first failure's (bad_data when the
// summary names none: a pack that lists a file it gives no way to fetch).
void require_all_downloaded(const DownloadFilesSummary& summary);

}  // namespace quelt
