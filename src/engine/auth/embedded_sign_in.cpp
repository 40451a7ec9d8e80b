// The caller side of the sign-in window: runs the window's program (queltlauncher-signin) with the
// runner switch, waits for it (420 s at most) and turns its result line into a redirect address
// or a status with at most one warning.
#include <unistd.h>

#include <filesystem>

#include "base/log/logger.h"
#include "base/process/process_run.h"
#include "base/text/text.h"
#include "engine/auth/auth.h"
#include "engine/auth/redact.h"
#include "engine/auth/runner_result.h"

namespace quelt {

using namespace auth;

constexpr const char* RUNNER_SWITCH = "--embedded-auth-runner";

// Blocks until the runner ends or the time-out passes. An address comes back only for status "ok"
// with a url; every other way out records a status, warns once and returns nullopt.
std::optional<std::string> Auth::run_embedded_sign_in(const std::string& login_url, bool show_errors) {
    std::filesystem::path runner;
    {
        // The lock covers only the copy of the path, so it is not held while the window is open,
        // which can take minutes.
        std::lock_guard lock(state_mutex_);
        runner = runner_program_;
    }
    std::error_code error;
    // With the error_code overload a file system failure counts as a missing runner instead of
    // throwing.
    if (runner.empty() || !std::filesystem::is_regular_file(runner, error)) {
        Logger::error("Embedded auth runner not found: " + runner.string());
        set_status("runner_missing");
        warn("microsoft_auth_failed", show_errors);
        return std::nullopt;
    }
    const ProcessOutcome outcome =
        run_process({runner.string(), RUNNER_SWITCH, login_url, texts_.trans("microsoft_auth_title"),
                     // The window ends with this process: it checks it was started by this pid.
                     "--parent-pid=" + std::to_string(::getpid())},
                    {}, embedded_timeout_);
    // Tested before the output is read, so a result line printed by a runner that then hung is not
    // used.
    if (outcome.timed_out) {
        Logger::error("Embedded Microsoft auth timed out");
        set_status("timeout");
        warn("microsoft_auth_timeout", show_errors);
        return std::nullopt;
    }
    if (!outcome.started) {
        Logger::error("Failed to launch embedded auth runner: " + redact(outcome.output));
        set_status("runner_start_failed");
        warn("microsoft_auth_failed", show_errors);
        return std::nullopt;
    }
    // Without a result line the object is empty, its status matches no branch below, and control
    // reaches the runner_failed end. The exit code decides nothing; a result line counts whatever
    // the code was.
    const json result = find_result_line(outcome.output).value_or(json::object());
    const std::string status = text_member(result, "status");
    if (status == "ok") {
        const std::string address = text_member(result, "url");
        // "ok" without an address leaves nothing to continue with, so it ends as an error.
        if (!address.empty()) {
            set_status("ok");
            return address;
        }
        set_status("error");
        warn("microsoft_auth_failed", show_errors);
        return std::nullopt;
    }
    if (status == "cancelled") {
        set_status("cancelled");
        warn("microsoft_auth_cancelled", show_errors);
        return std::nullopt;
    }
    if (status == "denied") {
        Logger::warning("Microsoft auth denied payload: " + redact(result));
        set_status("denied");
        warn("microsoft_auth_denied", show_errors);
        return std::nullopt;
    }
    if (status == "error") {
        std::string text = text_member(result, "error", "unknown_error");
        // The default above covers a missing member, this line one that is present but empty.
        if (text.empty()) text = "unknown_error";
        Logger::error("Microsoft auth error payload: " + redact(result));
        const std::string lower = ascii_lower(text);
        // Searched as a part of the text in any case, so "WebView_Unavailable: no display" also
        // gets the notice about the missing web view.
        if (lower.find("webview_unavailable") != std::string::npos) {
            set_status("webview_unavailable");
            warn("microsoft_auth_webview_missing", show_errors);
        } else {
            set_status("error");
            // The runner's text is shown to the user here, so it is redacted for the screen as
            // well as for the log.
            warn_text(texts_.trans("microsoft_auth_failed") + ": " + redact(text), show_errors);
        }
        return std::nullopt;
    }
    // Reached without a result line or with a status not handled above; the exit code and the
    // redacted output are then the only clues, so both are logged.
    Logger::error("Embedded auth runner failed: rc=" + std::to_string(outcome.exit_code) +
                  ", output=" + redact(trim_whitespace(outcome.output)));
    set_status("runner_failed");
    warn("microsoft_auth_failed", show_errors);
    return std::nullopt;
}

}  // namespace quelt
