/*
 * Runs game file downloads through one queue that can grow while it works. Items arrive from the
 * caller, from actions run when an earlier file is in place, or from feed threads; the queue's
 * callbacks update the counters and the progress bar. Errors thrown by actions and feeds are kept
 * until run() has let the transfers settle and joined the feeds, then rethrown.
 */
#include "gamelib/file_batch.h"

#include <algorithm>

#include "gamelib/errors.h"

namespace quelt::gamelib {

http::DownloadItem download_item(const RemoteFile& file, const std::filesystem::path& destination) {
    http::DownloadItem item;
    item.url = file.url;
    item.destination = destination;
    // A negative size means it is unknown, and an empty hash means there is none to check; either
    // expectation is then left unset.
    if (file.size >= 0) item.expected_size = static_cast<std::uint64_t>(file.size);
    if (!file.sha1.empty()) item.expected_sha1 = file.sha1;
    return item;
}

namespace {

http::DownloadOptions pipeline_options() {
    http::DownloadOptions options;
    options.max_connections = DOWNLOAD_CONNECTIONS;
    return options;
}

}  // namespace

// The callbacks are held by reference and the queue's handlers capture `this`, so `callbacks` must
// outlive the object and the object must stay where it is.
FileQueue::FileQueue(const std::string& status, const InstallCallbacks& callbacks)
    : callbacks_(callbacks), queue_([this] {
          http::DownloadOptions options = pipeline_options();
          options.on_added = [this](const http::DownloadProgress& progress) {
              total_ = progress.items_total;
              callbacks_.max(static_cast<int64_t>(total_));
          };
          options.on_item = [this](size_t index, const http::DownloadResult& result, const http::DownloadProgress& progress) {
              done_ = progress.items_done;
              callbacks_.progress(static_cast<int64_t>(done_));
              auto action = actions_.find(index);
              // An action is skipped when its file failed; run() reports that failure itself.
              if (action == actions_.end() || result.failed()) return;
              try {
                  action->second();
              } catch (...) {
                  // The exception is kept instead of leaving the handler, so the remaining files
                  // can still settle.
                  remember_error();
              }
          };
          // Bytes of files without a known size, and of second attempts, are not in the total.
          options.on_bytes = [this](const http::DownloadProgress& progress) {
              if (progress.bytes_expected > 0)
                  callbacks_.bytes(std::min(progress.bytes_received, progress.bytes_expected), progress.bytes_expected);
          };
          return options;
      }()) {
    callbacks_.status(status);
}

// Feed threads use this object, and destroying a joinable std::thread ends the program, so they
// are joined even when run() was never reached or threw.
FileQueue::~FileQueue() { join_feeds(); }

size_t FileQueue::add(http::DownloadItem item) { return queue_.add(std::move(item)); }

void FileQueue::add(std::vector<http::DownloadItem> items) { queue_.add(std::move(items)); }

// The map has no lock and is read on run()'s thread, so register before run() or from another
// action. Registering after the item has settled has no effect, and a second action for one index
// replaces the first.
void FileQueue::when_ready(size_t index, std::function<void()> action) { actions_[index] = std::move(action); }

void FileQueue::feed(std::function<void(FileQueue&)> work) {
    // The hold is taken before the thread starts; otherwise run() could finish before the feed
    // adds its first file. It is released even when `work` throws.
    queue_.hold();
    feeds_.emplace_back([this, work = std::move(work)] {
        try {
            work(*this);
        } catch (...) {
            remember_error();
        }
        queue_.release();
    });
}

void FileQueue::status(const std::string& text) {
    // A new status sets the bar back to nothing; the files counted so far still count.
    callbacks_.status(text);
    callbacks_.max(static_cast<int64_t>(total_));
    if (done_ > 0) callbacks_.progress(static_cast<int64_t>(done_));
}

void FileQueue::remember_error() {
    const std::lock_guard lock(error_mutex_);
    // Only the first error is kept. Call this inside a catch block, where current_exception has
    // something to return; feeds and run()'s thread may arrive together, hence the lock.
    if (!error_) error_ = std::current_exception();
}

void FileQueue::join_feeds() {
    for (auto& feed : feeds_)
        if (feed.joinable()) feed.join();
    feeds_.clear();
}

void FileQueue::run() {
    auto summary = queue_.run();
    // Joining first means no feed can still write error_, so it is read without the lock. An error
    // from an action or feed takes precedence over failed downloads.
    join_feeds();
    if (error_) std::rethrow_exception(error_);
    if (summary.ok()) return;
    std::string message = std::to_string(summary.failed) + " of " + std::to_string(summary.results.size()) +
                          " files could not be downloaded";
    size_t listed = 0;
    for (const auto& result : summary.results) {
        if (!result.failed() || listed == 5) continue;
        // The first error follows a colon and later ones a semicolon: "2 of 10 files could not be
        // downloaded: x; y".
        message += (listed++ ? "; " : ": ") + result.error;
    }
    throw GameLibError(message, summary.failure_kind());
}

void run_file_batch(const std::string& status, const std::vector<http::DownloadItem>& items,
                    const InstallCallbacks& callbacks) {
    FileQueue files(status, callbacks);
    // The constructor has already shown the status; a maximum of 0 tells the bar there is nothing
    // to count.
    if (items.empty()) {
        callbacks.max(0);
        return;
    }
    files.add(items);
    files.run();
}

}  // namespace quelt::gamelib
