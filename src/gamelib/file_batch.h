#pragma once
// Runs one batch of game files through the project's download pipeline with the library's
// settings, moving the progress bar per file and raising one clear error when any file failed.
#include <string>
#include <vector>

#include "base/http/download_batch.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/libraries.h"

namespace quelt::gamelib {

// Transfers at once; loopback and CDN servers both handle this many keep-alive connections well.
constexpr size_t DOWNLOAD_CONNECTIONS = 16;

http::DownloadItem download_item(const RemoteFile& file, const std::filesystem::path& destination);

// Shows `status`, sets the maximum to the batch size and counts files as they settle.
// Throws GameLibError naming the failed files (at most five) when any failed.
void run_file_batch(const std::string& status, const std::vector<http::DownloadItem>& items,
                    const InstallCallbacks& callbacks);

}  // namespace quelt::gamelib
