#pragma once
// One rule for trying a single request again: only failures of kind `transient` (network
// trouble, time-outs, 408, 429, 5xx) earn another try; a refusal, a bad answer, a disk error or
// a cancellation ends at once, since a second try could only repeat it.
//
// Usage: `json list = with_retry(METADATA_RETRY, [&] { return http::get(url).json_body(); }, cancel);`
// The last failure is rethrown as it was. Batches of files have their own retries in the download
// pipeline; this is for one request at a time.
#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "base/errors/error_kind.h"

namespace quelt {

struct RetryPolicy {
    int attempts = 3;      // tries at most, the first included
    double backoff = 0.6;  // seconds; after the n-th failed try the pause is backoff * n
    // Waits between tries; none: a sleep that wakes early when the cancel flag turns true.
    // Tests pass one that records the pauses instead of taking them.
    std::function<void(double seconds)> sleep = {};
};

// Metadata (version lists, loader lists, catalogue and pack-server answers): three tries, pauses
// of 0.6 s and 1.2 s, the same as the sign-in chain.
inline const RetryPolicy METADATA_RETRY{};

namespace detail {
// Throws CancelledError when `cancel` is set, now or during the pause.
void pause_before_retry(const RetryPolicy& policy, int failed_tries, const std::atomic<bool>* cancel);
void throw_if_cancelled(const std::atomic<bool>* cancel);
}  // namespace detail

template <class Fn>
auto with_retry(const RetryPolicy& policy, Fn&& fn, const std::atomic<bool>* cancel = nullptr) -> decltype(fn()) {
    for (int tries = 1;; ++tries) {
        detail::throw_if_cancelled(cancel);
        try {
            return fn();
        } catch (const std::exception& error) {
            if (tries >= policy.attempts || error_kind_of(error) != ErrorKind::transient) throw;
        }
        detail::pause_before_retry(policy, tries, cancel);
    }
}

}  // namespace quelt
