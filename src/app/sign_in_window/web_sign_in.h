#pragma once
// The sign-in window itself: a Qt WebEngine view in a private (off-the-record) profile that shows
// the Microsoft sign-in page and watches every route to the desktop redirect address (navigation
// requests, address changes and a poll of the shown address); the first one to see it decides the
// result, its navigation is cancelled and the window closes. Only the queltlauncher-signin program
// links it (through set_embedded_browser_runner), so nothing else carries the browser engine.
#include <string>

#include "engine/auth/runner_result.h"

namespace quelt {

// Runs the window until it closes; `address` and `title` are already checked and trimmed.
// Throws std::runtime_error when the browser cannot be started.
auth::RunnerResult run_web_sign_in(const std::string& address, const std::string& title);

}  // namespace quelt
