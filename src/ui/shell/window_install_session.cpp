/*
 * Holds the flag as one map key: a second open() leaves a single entry.
 */
#include "ui/shell/window_install_session.h"

namespace quelt {

namespace {
constexpr const char* SESSION_KEY = "install";
}

bool WindowInstallSession::is_open() const {
    std::lock_guard lock(mutex_);
    return store_.count(SESSION_KEY) > 0;
}

void WindowInstallSession::open() {
    std::lock_guard lock(mutex_);
    store_[SESSION_KEY] = "True";
}

void WindowInstallSession::close() {
    // Runs before the lock is taken, so the sink can ask is_open() without deadlocking.
    progress_.installation_complete();
    std::lock_guard lock(mutex_);
    store_.erase(SESSION_KEY);
}

}  // namespace quelt
