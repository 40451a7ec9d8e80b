#pragma once
// The one way a page works off the GUI thread. `work` runs on a worker; `on_done` runs on the
// GUI thread afterwards, and only while `owner` lives, so a page that was closed meanwhile is
// never touched. A failure of `work` is logged and handed to `on_error`, or, without one, to the
// window's alert (see set_background_error_sink).
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quelt {

using ErrorHandler = std::function<void(const std::string&)>;

// Where failures without an on_error go; the window sets its alert here. Thread-safe.
void set_background_error_sink(ErrorHandler sink);

// Waits until every worker started here has ended, at most `limit`; answers whether all did.
// The process calls it before it ends: the engine's singletons must not go while a worker (an
// install, a start) still uses them.
bool wait_for_background_work(std::chrono::milliseconds limit);
// Workers running now.
int background_work_count();

namespace detail {
// Starts `job` on a detached worker: it must not keep the process alive at exit.
void start_worker(std::function<void()> job);
// Queues `step` on the GUI thread, run only while `owner` lives.
void deliver(QPointer<QObject> owner, std::function<void()> step);
void report_failure(const QPointer<QObject>& owner, const ErrorHandler& on_error, const std::string& message);
}  // namespace detail

template <class Work, class Done>
void run_in_background(QObject* owner, Work work, Done on_done, ErrorHandler on_error = {}) {
    QPointer<QObject> guard(owner);
    detail::start_worker([guard, work = std::move(work), on_done = std::move(on_done),
                          on_error = std::move(on_error)]() mutable {
        using Result = std::invoke_result_t<Work&>;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                detail::deliver(guard, [on_done = std::move(on_done)]() mutable { on_done(); });
            } else {
                auto result = std::make_shared<Result>(work());
                detail::deliver(guard, [on_done = std::move(on_done), result]() mutable {
                    on_done(std::move(*result));
                });
            }
        } catch (const std::exception& error) {
            detail::report_failure(guard, on_error, error.what());
        } catch (...) {
            detail::report_failure(guard, on_error, "unknown error");
        }
    });
}

// For work whose end the page does not wait for.
template <class Work>
void run_in_background(QObject* owner, Work work) {
    run_in_background(owner, std::move(work), [](auto&&...) {});
}

}  // namespace quelt
