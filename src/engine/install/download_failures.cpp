/*
 * Reduces a finished batch to one exception: the failure count alone decides whether it throws, so
 * 5 failures without any error text give just "Failed to download 5 files."
 */
#include "engine/install/download_failures.h"

#include "base/errors/error_kind.h"

namespace quelt {

void require_all_downloaded(const DownloadFilesSummary& summary) {
    if (summary.failed == 0) return;
    std::string message = "Failed to download " + std::to_string(summary.failed) + " files.";
    std::string details;
    for (size_t i = 0; i < summary.errors.size() && i < 3; ++i)
        details += (i ? "; " : "") + summary.errors[i];
    if (!details.empty()) message += " " + details;
    throw KindedError(message, summary.failure_kind.value_or(ErrorKind::bad_data));
}

}  // namespace quelt
