#pragma once
// Game files through the project's download pipeline with the library's settings: the progress
// bar moves per file, and one clear error is raised when any file failed.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/http/download_batch.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/libraries.h"

namespace quelt::gamelib {

// Transfers at once; loopback and CDN servers both handle this many keep-alive connections well.
constexpr size_t DOWNLOAD_CONNECTIONS = 16;

http::DownloadItem download_item(const RemoteFile& file, const std::filesystem::path& destination);

// One download for a whole install. Files join while it runs: what an index names once the index
// is in, what a manifest fetched on a thread of its own names once that arrives. The bar's
// maximum grows as files join, always before any of them is counted, so it never shows more
// than all. Callbacks are made on the thread that calls run().
//
//   FileQueue files("Download 1.20.1", callbacks);
//   size_t index = files.add(index_item);
//   files.when_ready(index, [&] { files.add(objects_of(read(index_file))); });
//   files.feed([&](FileQueue& queue) { queue.add(runtime_items()); });
//   files.run();  // throws GameLibError
class FileQueue {
public:
    FileQueue(const std::string& status, const InstallCallbacks& callbacks);
    ~FileQueue();  // waits for the feeding threads
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    // From any thread until run() has returned.
    size_t add(http::DownloadItem item);
    void add(std::vector<http::DownloadItem> items);
    // Runs `action` on run()'s thread once the item at `index` is in place (fetched and checked,
    // or found intact). What it throws fails run() once the files in flight have settled.
    void when_ready(size_t index, std::function<void()> action);
    // Runs `work` on a thread of its own; run() ends only after it. What it throws fails run().
    void feed(std::function<void(FileQueue&)> work);
    // Shows another status from here on; call it from a when_ready action or before run().
    void status(const std::string& text);
    // Blocks until every file is settled and every feed is done. Throws GameLibError naming the
    // failed files (at most five) when any failed, or what an action or a feed threw.
    void run();

private:
    void remember_error();
    void join_feeds();

    const InstallCallbacks& callbacks_;
    http::DownloadQueue queue_;
    std::map<size_t, std::function<void()>> actions_;
    std::vector<std::thread> feeds_;
    std::mutex error_mutex_;
    std::exception_ptr error_;
    size_t total_ = 0;
    size_t done_ = 0;
};

// One batch of files known up front: shows `status` and counts them as they settle.
void run_file_batch(const std::string& status, const std::vector<http::DownloadItem>& items,
                    const InstallCallbacks& callbacks);

}  // namespace quelt::gamelib
