#include "ui/background_work.h"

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

}  // namespace

void set_background_error_sink(ErrorHandler handler) {
    std::lock_guard lock(sink_mutex);
    sink() = std::move(handler);
}

namespace detail {

void start_worker(std::function<void()> job) { std::thread(std::move(job)).detach(); }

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
