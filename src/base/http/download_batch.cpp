/*
 * Drives a batch of downloads through one curl multi handle, on the thread that calls run(). An
 * added item waits in a locked inbox until the loop drains it, gets an index and is either skipped
 * or queued as ready; from there it becomes an open transfer and ends settled or waiting for a
 * retry, which makes it ready again. Bodies go to temporary files that are renamed over the
 * destination once judged good. Other threads reach the batch through add(), hold() and release(),
 * and the loop ends when nothing is left, no hold remains and the inbox is empty, or on cancel.
 */
#include "base/http/download_batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <memory>
#include <mutex>
#include <system_error>

#include "base/fs/atomic_file.h"
#include "base/http/curl_common.h"
#include "base/http/download_checks.h"
#include "base/http/download_transfer.h"

namespace quelt::http {
namespace {

using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

// Longest sleep of the loop. Cancellation, due retries and idle limits raise no socket event, so
// they are noticed up to about this much late.
constexpr long POLL_INTERVAL_MS = 50;
constexpr auto BYTES_REPORT_INTERVAL = std::chrono::milliseconds(100);

std::string file_name(const DownloadItem& item) {
    return item.destination.filename().string();
}

// Why an attempt failed; its kind decides about trying again (transient: yes, bad_data: once).
struct Failure {
    ErrorKind kind;
    std::string cause;
};

}  // namespace

// Apart from the members under mutex_, the state belongs to the thread inside run() and is used
// without a lock. At the top of each round an unsettled item that has left the inbox sits in
// exactly one of ready_, waiting_ and active_.
class DownloadQueue::Runner {
public:
    explicit Runner(DownloadOptions options) : options_(std::move(options)) {
        // With zero slots run() would never begin a ready item and would spin for ever.
        max_connections_ = std::max<size_t>(1, options_.max_connections);
    }

    // Returns the index of the first new item. added_ also counts items still in the inbox, so the
    // index is known before run() sees them: after a call with 3 items, the next call returns 3.
    // It holds because the inbox is emptied in the order it was filled.
    size_t add(std::vector<DownloadItem> items) {
        const std::lock_guard lock(mutex_);
        const size_t first = added_;
        added_ += items.size();
        for (auto& item : items) inbox_.push_back(std::move(item));
        // Called under the lock, so run() cannot give the handle back between the test and the
        // wake-up. Outside run() the pointer is null and the items simply wait in the inbox.
        if (multi_ != nullptr) curl_multi_wakeup(multi_);
        return first;
    }
    void hold() {
        const std::lock_guard lock(mutex_);
        ++holds_;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        // A release() without a hold() is ignored; a negative count would keep
        // nothing_more_to_come() false and run() from ending.
        if (holds_ > 0) --holds_;
        if (multi_ != nullptr) curl_multi_wakeup(multi_);
    }

    DownloadSummary run() {
        detail::ensure_curl_ready();
        {
            // add() and release() may already be reading multi_ on another thread.
            const std::lock_guard lock(mutex_);
            multi_ = detail::thread_pool().take_multi();
        }
        const long connections = static_cast<long>(max_connections_);
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, connections);
        curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
        while (true) {
            // Drained before the cancel test, so items that joined just before a cancel still get
            // a result.
            drain_inbox();
            if (options_.cancel != nullptr && options_.cancel->load()) {
                cancel_everything();
                break;
            }
            // Comes before the slots are filled, so a retry that is due can start in this same
            // round.
            release_due_retries();
            while (active_.size() < max_connections_ && !ready_.empty()) {
                const size_t index = ready_.front();
                ready_.pop_front();
                // May settle the item at once on a local failure; no slot is taken then and the
                // loop goes on to the next one.
                begin(index);
            }
            if (active_.empty() && waiting_.empty() && ready_.empty()) {
                if (nothing_more_to_come()) break;
                // Woken by add() or release() from the thread that fetches more metadata.
                curl_multi_poll(multi_, nullptr, 0, POLL_INTERVAL_MS, nullptr);
                continue;
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            // Finished transfers leave active_ before the idle check, so one that has just ended
            // is not taken for a stalled one.
            collect_finished();
            expire_idle();
            report_bytes(false);
            // With nothing open or waiting there is nothing to sleep for: the next round starts
            // ready items or finds the batch done.
            if (!active_.empty() || !waiting_.empty()) curl_multi_poll(multi_, nullptr, 0, POLL_INTERVAL_MS, nullptr);
        }
        report_bytes(true);  // cancel_everything() has ended any transfer still open
        {
            const std::lock_guard lock(mutex_);
            detail::thread_pool().give_back(multi_);
            multi_ = nullptr;
        }
        summary_.bytes_received = progress_.bytes_received;
        // The results are moved out and the counters are not reset, so a Runner serves one run().
        return std::move(summary_);
    }

private:
    struct Waiting {
        Clock::time_point due;
        size_t index;
    };

    // Gives an item its final result, once per item. Counters are updated before on_item, so the
    // callback sees this item included. The callback may call add(): mutex_ is not held here, and
    // add() touches just the inbox, so `result` stays valid.
    void settle(size_t index, DownloadOutcome outcome, const std::string& cause, ErrorKind kind = ErrorKind::bad_data) {
        auto& result = summary_.results[index];
        result.outcome = outcome;
        if (outcome == DownloadOutcome::Failed) {
            result.cause = cause;
            result.kind = kind;
            result.error = file_name(items_[index]) + ": " + cause;
            ++summary_.failed;
        } else if (outcome == DownloadOutcome::Skipped) {
            ++summary_.skipped;
        } else {
            ++summary_.downloaded;
        }
        ++progress_.items_done;
        if (options_.on_item) options_.on_item(index, result, progress_);
    }

    // Moves what add() queued into the batch: announced first, then skipped or made ready.
    void drain_inbox() {
        // Repeats because on_added and on_item, called below, may themselves add items.
        while (true) {
            std::deque<DownloadItem> joined;
            {
                const std::lock_guard lock(mutex_);
                // The swap keeps the lock short; add() on another thread does not wait while
                // existing files are hashed.
                joined.swap(inbox_);
            }
            if (joined.empty()) return;
            const size_t first = items_.size();
            for (auto& item : joined) {
                // What an earlier, killed run left half-written here would otherwise stay for ever.
                if (cleaned_folders_.insert(item.destination.parent_path()).second)
                    fs::remove_stale_temporaries(item.destination.parent_path());
                progress_.bytes_expected += item.expected_size.value_or(0);
                items_.push_back(std::move(item));
            }
            summary_.results.resize(items_.size());
            progress_.items_total = items_.size();
            if (options_.on_added) options_.on_added(progress_);
            for (size_t index = first; index < items_.size(); ++index) {
                const DownloadItem& item = items_[index];
                if (options_.skip_existing && destination_matches(item, options_.verify_existing_sha1, options_.digests)) {
                    // A skipped item brings no bytes. With items of 100 and 200 bytes the total
                    // starts at 300 and falls to 200 when the first is skipped.
                    progress_.bytes_expected -= item.expected_size.value_or(0);
                    settle(index, DownloadOutcome::Skipped, {});
                } else {
                    ready_.push_back(index);
                }
            }
        }
    }

    // Both are read under one lock. A feeder that calls add() and then release() is therefore
    // never seen with its hold gone and its items missing.
    bool nothing_more_to_come() {
        const std::lock_guard lock(mutex_);
        return inbox_.empty() && holds_ == 0;
    }

    void begin(size_t index) {
        const DownloadItem& item = items_[index];
        // Counted first, so finish() and may_retry() see the number of the current attempt, 1 for
        // the first.
        ++summary_.results[index].attempts;
        const double fallback = default_timeout();
        auto transfer = std::make_unique<detail::Transfer>(options_.idle_timeout.value_or(fallback));
        transfer->index = index;
        transfer->limit = item.expected_size;
        // Hashers are new for each attempt, as a retry starts the body from the beginning. The
        // byte counters below belong to the batch and keep growing across attempts.
        transfer->digests.emplace(item);
        transfer->batch_bytes = &progress_.bytes_received;
        transfer->batch_announced = &progress_.bytes_announced;
        try {
            if (!made_folders_.count(item.destination.parent_path())) {
                stdfs::create_directories(item.destination.parent_path());
                // Remembered after success only, so a folder that could not be made is tried again
                // for the next item in it.
                made_folders_.insert(item.destination.parent_path());
            }
            transfer->temporary = fs::temporary_sibling(item.destination);
        } catch (const std::exception& error) {
            settle(index, DownloadOutcome::Failed, std::string("Error: ") + error.what(), ErrorKind::local_io);
            return;
        }
        transfer->file = std::fopen(transfer->temporary.string().c_str(), "wb");
        if (transfer->file == nullptr) {
            settle(index, DownloadOutcome::Failed,
                   "Error: cannot write " + transfer->temporary.string() + ": " + std::strerror(errno),
                   ErrorKind::local_io);
            return;
        }

        CURL* easy = detail::thread_pool().take_easy();
        transfer->easy = easy;
        detail::apply_common_options(easy, item.url, true, options_.connect_timeout.value_or(fallback));
        curl_easy_setopt(easy, CURLOPT_URL, item.url.c_str());
        // Makes curl fail on a status of 400 or above instead of saving the error page as the
        // file; judge() then asks for the status.
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_buffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &detail::on_body);
        // HTTP/2 where TLS negotiates it, and then new transfers wait for a stream on the open
        // connection rather than opening one of their own.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
        // The raw pointer stays good when active_ grows or shrinks, because the Transfer lives on
        // the heap and only its unique_ptr moves. collect_finished() gets it back through
        // CURLOPT_PRIVATE.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        for (const auto& [name, value] : options_.headers) {
            transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
        }
        if (item.post_form) {
            transfer->post_body = form_encode(*item.post_form);
            // An empty value removes the header curl would otherwise add to larger POSTs, which
            // makes it wait for a "100 Continue".
            transfer->headers = curl_slist_append(transfer->headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // curl keeps this pointer without copying the data, so the body is stored in the
            // transfer. The same goes for the header list.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->post_body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->post_body.size()));
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_multi_add_handle(multi_, easy);
        active_.push_back(std::move(transfer));
    }

    void collect_finished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copied out now, because finish() removes the handle from multi_ and that invalidates
            // the message.
            const CURLcode code = message->data.result;
            detail::Transfer* finished = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &finished);
            finish(*finished, code, false);
        }
    }

    void expire_idle() {
        // Gathered first, since finish() erases from active_ and would break the loop over it.
        std::vector<detail::Transfer*> stalled;
        for (auto& transfer : active_) {
            if (transfer->idle.expired()) stalled.push_back(transfer.get());
        }
        for (detail::Transfer* transfer : stalled) finish(*transfer, CURLE_OK, true);
    }

    // Decides whether an ended transfer is good; nullopt means its file may be moved into place.
    // The order matters: local write errors and oversized bodies are tested before the curl code,
    // which would otherwise decide the kind, and curl_failure_kind() calls codes it does not list
    // transient.
    std::optional<Failure> judge(detail::Transfer& transfer, CURLcode code, bool stalled) {
        const DownloadItem& item = items_[transfer.index];
        if (stalled) {
            return Failure{ErrorKind::transient, "Network error: no data from " + item.url + " for " +
                                                       std::to_string(transfer.idle.seconds()) + " s"};
        }
        if (!transfer.write_error.empty()) {
            return Failure{ErrorKind::local_io,
                           "Error: cannot write " + transfer.temporary.string() + ": " + transfer.write_error};
        }
        if (transfer.too_large) {
            return Failure{ErrorKind::bad_data, "Size mismatch: expected " + std::to_string(*transfer.limit) +
                                                    ", got more than " + std::to_string(*transfer.limit)};
        }
        if (code == CURLE_HTTP_RETURNED_ERROR) {
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            return Failure{kind_for_status(status),
                           "Network error: " + item.url + " answered with status " + std::to_string(status)};
        }
        if (code != CURLE_OK) {
            return Failure{detail::curl_failure_kind(code),
                           "Network error: " + item.url + ": " + detail::curl_failure_text(code, transfer.error_buffer)};
        }
        // The last bytes may still be in the stdio buffer, so a full disk can show up here for the
        // first time.
        if (std::fflush(transfer.file) != 0) {
            return Failure{ErrorKind::local_io,
                           "Error: cannot write " + transfer.temporary.string() + ": " + std::strerror(errno)};
        }
        if (auto mismatch = transfer.digests->mismatch(item, transfer.received))
            return Failure{ErrorKind::bad_data, std::move(*mismatch)};
        return std::nullopt;
    }

    // Ends one transfer, whether done or stalled, and frees its slot. `transfer` is destroyed by
    // the erase_if below, so the code after that uses just the copied index and the failure.
    void finish(detail::Transfer& transfer, CURLcode code, bool stalled) {
        curl_multi_remove_handle(multi_, transfer.easy);
        const size_t index = transfer.index;
        std::optional<Failure> failure = judge(transfer, code, stalled);
        if (!failure) {
            // Closed before the rename, because Windows refuses to rename a file that is open this
            // way.
            std::fclose(transfer.file);
            transfer.file = nullptr;
            std::error_code error;
            stdfs::rename(transfer.temporary, items_[index].destination, error);
            if (error) failure = Failure{ErrorKind::local_io, "Error: cannot move " + transfer.temporary.string() +
                                                                 " into place: " + error.message()};
        }
        if (failure) transfer.discard_temporary();
        // Handed back while the Transfer, whose buffers the handle points to, still exists.
        detail::thread_pool().give_back_easy(transfer.easy);
        std::erase_if(active_, [&](const auto& item) { return item.get() == &transfer; });

        if (!failure) {
            settle(index, DownloadOutcome::Downloaded, {});
        } else if (may_retry(index, failure->kind)) {
            const int attempts = summary_.results[index].attempts;
            // Doubles with each attempt: 0.2 s gives 0.2, 0.4, 0.8 and so on. The exponent stops
            // at 6, so the wait grows to 64 times the base at most, 12.8 s here.
            const auto delay = std::chrono::duration<double>(options_.retry_delay * (1 << std::min(attempts - 1, 6)));
            waiting_.push_back({Clock::now() + std::chrono::duration_cast<Clock::duration>(delay), index});
        } else {
            settle(index, DownloadOutcome::Failed, failure->cause, failure->kind);
        }
    }

    // `attempts` includes the one that just failed, so with a maximum of 3 the third failure is
    // final. For bad_data the call uses up the item's single extra try, so ask once per failure.
    bool may_retry(size_t index, ErrorKind kind) {
        const int attempts = summary_.results[index].attempts;
        if (attempts >= options_.max_attempts) return false;
        if (kind == ErrorKind::transient) return true;
        // A bad body may be a cache or proxy hiccup, but a second bad body means the source is bad.
        if (kind == ErrorKind::bad_data) return integrity_retried_.insert(index).second;
        return false;
    }

    void release_due_retries() {
        const auto now = Clock::now();
        std::erase_if(waiting_, [&](const Waiting& entry) {
            if (entry.due > now) return false;
            // Joins at the back, behind items already ready.
            ready_.push_back(entry.index);
            return true;
        });
    }

    // Gathers open, waiting and ready items into ready_ and sorts them, so they are reported in
    // item order: open 4 and 2, waiting 1 and ready 5 settle as 1, 2, 4, 5. Items added by the
    // callbacks meanwhile stay in the inbox and get no result.
    void cancel_everything() {
        for (auto& transfer : active_) {
            curl_multi_remove_handle(multi_, transfer->easy);
            transfer->discard_temporary();
            detail::thread_pool().give_back_easy(transfer->easy);
            ready_.push_back(transfer->index);
        }
        active_.clear();
        for (const auto& entry : waiting_) ready_.push_back(entry.index);
        waiting_.clear();
        std::sort(ready_.begin(), ready_.end());
        for (const size_t index : ready_) settle(index, DownloadOutcome::Failed, "Cancelled", ErrorKind::cancelled);
        ready_.clear();
        summary_.cancelled = true;
    }

    // A report held back by the interval is not lost: reported_bytes_ stays behind, so a later
    // round or the final call delivers the newer total.
    void report_bytes(bool final) {
        if (!options_.on_bytes) return;
        const auto now = Clock::now();
        if (progress_.bytes_received == reported_bytes_) return;
        if (!final && now - last_report_ < BYTES_REPORT_INTERVAL) return;
        last_report_ = now;
        reported_bytes_ = progress_.bytes_received;
        options_.on_bytes(progress_);
    }

    DownloadOptions options_;
    std::mutex mutex_;  // guards inbox_, added_, holds_ and multi_ against add() from other threads
    std::deque<DownloadItem> inbox_;
    size_t added_ = 0;
    int holds_ = 0;
    CURLM* multi_ = nullptr;
    std::deque<DownloadItem> items_;  // a deque: references stay valid while items join
    size_t max_connections_ = 1;
    DownloadSummary summary_;
    DownloadProgress progress_;
    std::deque<size_t> ready_;
    std::vector<Waiting> waiting_;
    std::vector<std::unique_ptr<detail::Transfer>> active_;
    std::set<size_t> integrity_retried_;
    // Each folder is cleaned once, when its first item joins and before this batch opens a
    // temporary file there.
    std::set<stdfs::path> cleaned_folders_;
    std::set<stdfs::path> made_folders_;
    std::uint64_t reported_bytes_ = 0;
    Clock::time_point last_report_{};
};

// The first failure in item order, not in time. The last return covers a batch without failures,
// where the value says nothing.
ErrorKind DownloadSummary::failure_kind() const {
    if (cancelled) return ErrorKind::cancelled;
    for (const auto& result : results)
        if (result.failed()) return result.kind;
    return ErrorKind::bad_data;
}

DownloadQueue::DownloadQueue(DownloadOptions options) : runner_(std::make_unique<Runner>(std::move(options))) {}
// Defined here because Runner is an incomplete type in the header, and unique_ptr needs the whole
// type to delete it.
DownloadQueue::~DownloadQueue() = default;
size_t DownloadQueue::add(DownloadItem item) {
    std::vector<DownloadItem> one;
    one.push_back(std::move(item));
    return runner_->add(std::move(one));
}
void DownloadQueue::add(std::vector<DownloadItem> items) { runner_->add(std::move(items)); }
void DownloadQueue::hold() { runner_->hold(); }
void DownloadQueue::release() { runner_->release(); }
DownloadSummary DownloadQueue::run() { return runner_->run(); }

DownloadSummary download_all(const std::vector<DownloadItem>& items, const DownloadOptions& options) {
    DownloadQueue queue(options);
    queue.add(items);
    return queue.run();
}

}  // namespace quelt::http
