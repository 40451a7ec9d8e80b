#pragma once
// The steps the process takes before any window: the sign-in runner switch, clearing the log on
// request, giving child processes the library path the launcher was started with, and routing
// Qt's own messages into the log. main() calls them in that order.
#include <string>
#include <vector>

namespace quelt {

constexpr const char* EMBEDDED_AUTH_RUNNER_SWITCH = "--embedded-auth-runner";

// The sign-in runner as this build has it: no embedded browser. It prints its one JSON result
// line and returns the exit code (2 without an address, 3 otherwise).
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
