#pragma once
// The steps the process takes before any window: the sign-in runner switch, clearing the log on
// request, giving child processes the library path the launcher was started with, and routing
// Qt's own messages into the log. main() calls them in that order.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/auth/runner_result.h"

namespace quelt {

constexpr const char* EMBEDDED_AUTH_RUNNER_SWITCH = "--embedded-auth-runner";
// The sign-in window's program, installed and built beside the launcher's executable.
constexpr const char* SIGN_IN_PROGRAM = "queltlauncher-signin";

// Where the sign-in window lies for the launcher at `launcher`; empty for an empty path.
std::filesystem::path sign_in_program_beside(const std::filesystem::path& launcher);

// The browser part of the sign-in runner: shows the window and answers its result. Throws when
// the browser cannot be started.
using EmbeddedBrowserRunner = auth::RunnerResult (*)(const std::string& address, const std::string& title);

// The sign-in program registers it here before running; without one (the launcher itself) the
// runner answers that there is no browser.
void set_embedded_browser_runner(EmbeddedBrowserRunner runner);

// The sign-in runner: checks its arguments, runs the browser, prints its one JSON result line and
// returns the exit code (0 signed in; 1 denied, error or closed; 2 no address; 3 no browser;
// 4 the browser did not start).
int run_embedded_auth_runner(const std::vector<std::string>& arguments);

// True when QVR_CLEAR_LOG_ON_START is exactly "1".
bool clear_log_requested();

// A packaged launcher (an AppImage, or an install with share/queltlauncher beside bin).
bool is_packaged_executable();
// LD_LIBRARY_PATH back to LD_LIBRARY_PATH_ORIG, or removed when that is not set.
void restore_library_path();

// Qt's warnings and messages become log records.
void route_qt_messages_to_log();

}  // namespace quelt
