/*
 * Forwards calls to the front end's ports for as long as they are attached. Calls that only read
 * the pointers share the mutex, while detach, open and close take it alone. The lock is held
 * during the forwarded call, so a port must not call detach, open or close from inside one: the
 * mutex is not recursive.
 */
#include "engine/session/port_switch.h"

#include <mutex>

namespace quelt {

PortSwitch::PortSwitch(ProgressSink* progress, Notifier* notifier, InstallSession* session, WindowControl* window)
    : progress_(progress), notifier_(notifier), session_(session), window_(window) {}

void PortSwitch::detach() {
    std::unique_lock lock(mutex_);
    // An install still running keeps its flag, so the engine's own checks stay right.
    if (session_) own_session_open_ = session_->is_open();
    // The pointers are cleared after the flag was copied, because is_open() answers from the copy
    // once `session_` is null.
    progress_ = nullptr;
    notifier_ = nullptr;
    session_ = nullptr;
    window_ = nullptr;
}

void PortSwitch::show(const std::string& status, double progress, double max_progress) {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->show(status, progress, max_progress);
}

void PortSwitch::update_progress(double progress, double max_progress) {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->update_progress(progress, max_progress);
}

void PortSwitch::update_bytes(std::uint64_t done, std::uint64_t total) {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->update_bytes(done, total);
}

void PortSwitch::installation_complete(const std::optional<std::string>& message, bool close_timer) {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->installation_complete(message, close_timer);
}

void PortSwitch::hide() {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->hide();
}

void PortSwitch::reset_closed_manually() {
    std::shared_lock lock(mutex_);
    if (progress_) progress_->reset_closed_manually();
}

void PortSwitch::show_alert(const std::string& message, bool is_warning) {
    std::shared_lock lock(mutex_);
    if (notifier_) notifier_->show_alert(message, is_warning);
}

void PortSwitch::show_confirm(const std::string& title, const std::string& question,
                              std::function<void(bool)> callback) {
    std::shared_lock lock(mutex_);
    if (notifier_) {
        notifier_->show_confirm(title, question, std::move(callback));
        return;
    }
    // Unlocked first because the callback may come back into this switch, for instance through
    // open(), which would wait forever for a lock its own thread holds.
    lock.unlock();
    // Nobody can answer: the question counts as declined.
    if (callback) callback(false);
}

bool PortSwitch::is_open() const {
    std::shared_lock lock(mutex_);
    return session_ ? session_->is_open() : own_session_open_;
}

void PortSwitch::open() {
    // Exclusive, since the branch without a session writes the flag that is_open() reads under the
    // shared lock.
    std::unique_lock lock(mutex_);
    if (session_) {
        session_->open();
    } else {
        own_session_open_ = true;
    }
}

void PortSwitch::close() {
    std::unique_lock lock(mutex_);
    if (session_) {
        session_->close();
    } else {
        own_session_open_ = false;
    }
}

void PortSwitch::stop() {
    std::shared_lock lock(mutex_);
    if (window_) window_->stop();
}

}  // namespace quelt
