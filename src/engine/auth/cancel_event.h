#pragma once
// A flag one side sets and the other waits on: the device-code dialog's Cancel (GUI thread) and
// the polling thread, which wakes at once instead of finishing its sleep. Shared by pointer.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quelt {

class CancelEvent {
public:
    void set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    bool is_set() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits up to `duration`; true when the event was set (before or during the wait).
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> duration) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, duration, [this] { return set_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace quelt
