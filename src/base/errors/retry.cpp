#include "base/errors/retry.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace quelt::detail {

namespace {
// Short enough that a cancel is noticed at once by a person, long enough to cost nothing.
constexpr auto CANCEL_CHECK_STEP = std::chrono::milliseconds(50);
}  // namespace

void throw_if_cancelled(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) throw CancelledError();
}

void pause_before_retry(const RetryPolicy& policy, int failed_tries, const std::atomic<bool>* cancel) {
    const double seconds = policy.backoff * failed_tries;
    if (policy.sleep) {
        policy.sleep(seconds);
    } else {
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
            throw_if_cancelled(cancel);
            std::this_thread::sleep_for(std::min<Clock::duration>(until - now, CANCEL_CHECK_STEP));
        }
    }
    throw_if_cancelled(cancel);
}

}  // namespace quelt::detail
