#include "ui/background_work.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/log/logger.h"
#include "ui/gui_thread.h"

namespace quelt {

namespace {

std::mutex sink_mutex;

ErrorHandler& sink() {
    static ErrorHandler handler;
    return handler;
}

// The workers under way. Never destroyed: the last worker leaves after main() may have returned.
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int live = 0;
};

Workers& workers() {
    static Workers* const all = new Workers;
    return *all;
}

// Counts its worker out when the thread ends. Made first in the thread, so it goes last: the
// thread's other thread-local objects (the HTTP handles) are gone before the count says so.
struct WorkerExit {
    ~WorkerExit() {
        auto& all = workers();
        {
            std::lock_guard lock(all.mutex);
            --all.live;
        }
        all.ended.notify_all();
    }
};

}  // namespace

bool wait_for_background_work(std::chrono::milliseconds limit) {
    auto& all = workers();
    std::unique_lock lock(all.mutex);
    return all.ended.wait_for(lock, limit, [&] { return all.live == 0; });
}

int background_work_count() {
    auto& all = workers();
    std::lock_guard lock(all.mutex);
    return all.live;
}

void set_background_error_sink(ErrorHandler handler) {
    std::lock_guard lock(sink_mutex);
    sink() = std::move(handler);
}

namespace detail {

void start_worker(std::function<void()> job) {
    {
        auto& all = workers();
        std::lock_guard lock(all.mutex);
        ++all.live;
    }
    try {
        std::thread([job = std::move(job)]() mutable {
            thread_local WorkerExit counted_out;
            (void)&counted_out;
            job();
            // What the job holds (the hub, claims on versions) goes before the worker counts out.
            job = nullptr;
        }).detach();
    } catch (...) {
        WorkerExit never_started;
        throw;
    }
}

void deliver(QPointer<QObject> owner, std::function<void()> step) {
    post_to_gui([owner, step = std::move(step)] {
        if (owner) step();
    });
}

void report_failure(const QPointer<QObject>& owner, const ErrorHandler& on_error, const std::string& message) {
    Logger::error("Background work failed: " + message);
    deliver(owner, [on_error, message] {
        if (on_error) {
            on_error(message);
            return;
        }
        ErrorHandler handler;
        {
            std::lock_guard lock(sink_mutex);
            handler = sink();
        }
        if (handler) handler(message);
    });
}

}  // namespace detail

}  // namespace quelt
