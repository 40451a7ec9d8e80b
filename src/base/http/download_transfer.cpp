/*
 * Receives the body of one attempt and recycles curl handles between batches. curl passes each
 * piece to on_body, which restarts the idle clock, enforces the size limit, writes the temporary
 * file and then feeds the digests and counters. The pool lends handles that must be given back to
 * be reused.
 */
#include "base/http/download_transfer.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace quelt::http::detail {

Transfer::~Transfer() {
    if (file != nullptr) std::fclose(file);
    curl_slist_free_all(headers);
}

void Transfer::discard_temporary() {
    if (file != nullptr) std::fclose(file);
    // Cleared so that the destructor does not close the same stream again.
    file = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

ConnectionPool::~ConnectionPool() {
    for (CURL* easy : idle_) curl_easy_cleanup(easy);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

CURLM* ConnectionPool::take_multi() {
    // A nested batch gets a multi handle of its own, which give_back() destroys because it is not
    // `multi_`.
    if (busy_) return curl_multi_init();
    if (multi_ == nullptr) multi_ = curl_multi_init();
    busy_ = true;
    return multi_;
}

void ConnectionPool::give_back(CURLM* multi) {
    if (multi == multi_) {
        busy_ = false;
    } else {
        curl_multi_cleanup(multi);
    }
}

CURL* ConnectionPool::take_easy() {
    if (idle_.empty()) return curl_easy_init();
    CURL* easy = idle_.back();
    idle_.pop_back();
    curl_easy_reset(easy);
    return easy;
}

ConnectionPool& thread_pool() {
    thread_local ConnectionPool pool;
    return pool;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.idle.touch();
    if (transfer.received == 0 && length > 0) *transfer.batch_announced += announced_length(transfer.easy);
    if (transfer.limit && transfer.received + length > *transfer.limit) {
        // More than expected can never pass the size check: stop now instead of filling the disk.
        transfer.received += length;
        // With a limit of 100 and 90 bytes received, a piece of 20 leaves `received` at 110 and
        // nothing written.
        transfer.too_large = true;
        return 0;
    }
    if (std::fwrite(data, 1, length, transfer.file) != length) {
        transfer.write_error = std::strerror(errno);
        return 0;
    }
    transfer.digests->update(std::string_view(data, length));
    transfer.received += length;
    *transfer.batch_bytes += length;
    return length;
}

}  // namespace quelt::http::detail
