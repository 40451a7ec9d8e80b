// The interactive sign-in: the embedded window first, the device code as fallback, and the
// storing of the profile that comes out of either. Each flow holds the sign-in lock (taken
// without waiting) for its whole run and reports its end through last_auth_status().
#include <cctype>

#include "base/endpoints.h"
#include "base/log/logger.h"
#include "base/text/text.h"
#include "base/text/url_parts.h"
#include "engine/auth/auth.h"
#include "engine/auth/auth_constants.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/redact.h"
#include "engine/settings/profiles.h"

namespace quelt {

using namespace auth;

namespace {

// Accepts a number or a text of digits, since servers send either. Zero doubles as "nothing
// usable", so a missing member, the text "abc", 0 and 0.5 (cut to 0) all give the fallback, while
// "15" gives 15.
long long whole_number(const json& object, const std::string& key, long long fallback) {
    const json& value = member_or_null(object, key);
    long long number = 0;
    if (value.is_number()) number = static_cast<long long>(value.get<double>());
    if (value.is_string()) {
        try {
            number = std::stoll(value.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return number == 0 ? fallback : number;
}

// The device-login page with the code filled in, where Microsoft's own page accepts it.
std::string page_to_open(const json& device_data, const std::string& verification_uri, const std::string& user_code) {
    const std::string complete = trim_whitespace(text_member(device_data, "verification_uri_complete"));
    // A complete address from the server already holds the code, so it wins over building one
    // here, but only if it passes the same page check as the plain address.
    if (!complete.empty() && is_secure_page(complete)) return complete;
    const url::Parts parts = url::split(verification_uri);
    const std::string host = url::normalized_host(parts.host);
    const std::string domain = MICROSOFT_WEB_DOMAIN;
    // The added dot limits the suffix test to real subdomains; a host whose name merely ends in
    // the same letters does not match.
    const bool microsoft_host = host == domain || host.ends_with("." + domain);
    // The code is added only to the "/link" page and only when the query has no "otc" yet, so an
    // address never gets the parameter twice. Other pages come back unchanged and the user types
    // the code.
    if (microsoft_host && url::normalized_path(parts.path) == "/link" && !user_code.empty() &&
        !url::has(url::parse_query(parts.query), "otc"))
        return url::add_params(verification_uri, {{"otc", user_code}});
    return verification_uri;
}

}  // namespace

// Turns a failed result into an exception, so both flows handle a storage failure in the same
// catch block as a network one. The local_io kind keeps complete_auth_from_input from reporting it
// as a refusal.
void Auth::store_new_profile(json& record) {
    const std::string name = text_member(record, "name");
    const Result created = profiles_.create_profile(name, record);
    if (!created.status) throw AuthError("Profile could not be stored: " + created.text, {}, ErrorKind::local_io);
}

std::optional<json> Auth::authenticate_with_embedded_or_device_code() {
    // The window runs with show_errors off, so this function has to pick the notice itself from
    // the status the window flow left behind. Its sign-in lock is released on return, which lets
    // the device code flow take it again below.
    if (auto record = authenticate_with_embedded_webview(false)) return record;
    const std::string status = last_auth_status();
    if (status == "busy") return std::nullopt;
    if (status == "cancelled") {
        warn("microsoft_auth_cancelled");
        return std::nullopt;
    }
    if (status == "denied") {
        warn("microsoft_auth_denied");
        return std::nullopt;
    }
    if (status == "refused") {
        // The sign-in itself worked; Xbox or the game services refused the account. Another
        // sign-in would end the same way, so the reason is told at once.
        _clear_pending_state();
        warn_text(refusal_text());
        return std::nullopt;
    }
    // Only statuses without a branch above get here, such as "error" after a failed start or token
    // exchange. A deliberate cancel or denial must not open a second sign-in.
    Logger::warning("Embedded Microsoft auth failed with status='" + status + "'. Falling back to device code flow.");
    _clear_pending_state();
    notifier_.show_alert(texts_.trans("microsoft_auth_fallback_device_code"), false);
    return authenticate_with_device_code();
}

std::optional<json> Auth::authenticate_with_embedded_webview(bool show_errors) {
    // Held until this function returns, so it also covers the token exchange and the storing of
    // the profile in complete_auth_from_input.
    std::unique_lock lock(auth_lock_, std::try_to_lock);
    if (!lock.owns_lock()) {
        Logger::warning("Microsoft auth is already in progress");
        set_status("busy");
        return std::nullopt;
    }
    set_status("embedded_started");
    const std::string address = start_auth();
    if (address.empty()) {
        set_status("error");
        warn("auth_error", show_errors);
        return std::nullopt;
    }
    const auto redirect = run_embedded_sign_in(address, show_errors);
    // The status stays as run_embedded_sign_in left it, and that is what
    // authenticate_with_embedded_or_device_code uses to choose between stopping and falling back.
    if (!redirect) {
        _clear_pending_state();
        return std::nullopt;
    }
    return complete_auth_from_input(*redirect, show_errors);
}

// Second half of the window flow: takes the redirect address, gets the code out of it and trades
// it for a stored profile. The window flow calls it with auth_lock_ held, so it does not lock that
// itself.
std::optional<json> Auth::complete_auth_from_input(const std::string& input, bool show_errors) {
    if (!has_pending_sign_in()) {
        Logger::error("Microsoft auth flow has not been started");
        set_status("error");
        warn("auth_error", show_errors);
        return std::nullopt;
    }
    const auto code = _extract_auth_code(input);
    if (!code) {
        Logger::error("Authorization code is missing in input");
        set_status("error");
        warn("microsoft_auth_failed", show_errors);
        return std::nullopt;
    }
    try {
        json record = _build_minecraft_profile(_exchange_code_for_tokens(*code));
        // Storing comes before clearing the pending state and before "ok", so a profile that could
        // not be stored ends in the catch block and is never reported as a success.
        store_new_profile(record);
        _clear_pending_state();
        set_status("ok");
        return record;
    } catch (const std::exception& error) {
        Logger::error("Error completing auth: " + redact(std::string(error.what())));
        // Only an AuthError of kind refused means that another sign-in would not help. It gets its
        // own status, because "error" would make the caller start the device code flow.
        const auto* auth_error = dynamic_cast<const AuthError*>(&error);
        if (auth_error && auth_error->kind() == ErrorKind::refused) {
            {
                // The text is saved before the status changes, so whoever reads "refused" finds
                // the reason already in place. The inner block limits state_mutex_ to this one
                // assignment.
                std::lock_guard lock(state_mutex_);
                last_refusal_text_ = failure_text(error);
            }
            set_status("refused");
        } else {
            set_status("error");
        }
        warn_text(failure_text(error), show_errors);
        return std::nullopt;
    }
}

// Takes the sign-in lock and leaves the work to device_code_flow, which relies on its caller
// holding it.
std::optional<json> Auth::authenticate_with_device_code() {
    std::unique_lock lock(auth_lock_, std::try_to_lock);
    if (!lock.owns_lock()) {
        Logger::warning("Microsoft auth is already in progress");
        set_status("busy");
        return std::nullopt;
    }
    return device_code_flow();
}

std::optional<json> Auth::device_code_flow() {
    // Shared ownership, because the dialog keeps a callback that sets the event and may still hold
    // it after this function has returned.
    auto cancel = std::make_shared<CancelEvent>();
    set_status("device_code_started");
    _enforce_official_auth_config();
    const auto front = prompts();
    // Both live outside the try block, so the dialog can be closed and the outcome returned
    // whichever way the flow ends.
    bool dialog_open = false;
    std::optional<json> outcome;
    try {
        const json device_data = _request_device_code_data();
        const std::string user_code = trim_whitespace(text_member(device_data, "user_code"));
        const std::string device_code = trim_whitespace(text_member(device_data, "device_code"));
        std::string verification_uri = trim_whitespace(text_member(device_data, "verification_uri"));
        // The page comes with the answer: one that is not https is not shown or opened.
        if (!verification_uri.empty() && !is_secure_page(verification_uri)) {
            Logger::warning("The device-login page is not https; the known page is used: " + redact(verification_uri));
            verification_uri.clear();
        }
        if (verification_uri.empty()) verification_uri = device_login_url();
        // A missing, zero or unreadable value becomes 5 seconds between polls, the default of the
        // device code standard, or a lifetime of 900 seconds, which is 15 minutes.
        const long long interval = whole_number(device_data, "interval", 5);
        const long long expires_in = whole_number(device_data, "expires_in", 900);
        if (user_code.empty() || device_code.empty())
            throw AuthError("Device code response is incomplete: " + redact(device_data));
        const std::string page = page_to_open(device_data, verification_uri, user_code);

        if (front) {
            try {
                // The dialog and the browser have separate try blocks, so a dialog that fails does
                // not keep the page from opening. After an exception dialog_open is still false
                // and the alert below shows the code instead.
                dialog_open = front->open_device_code_dialog({user_code, page, [cancel] { cancel->set(); }});
            } catch (const std::exception& error) {
                Logger::error(std::string("Failed to open device code dialog: ") + error.what());
            }
            try {
                // Checked again because the page may come from device_login_url(), which did not
                // go through the check above.
                if (!is_secure_page(page)) {
                    Logger::warning("The device-login page is not https and is not opened: " + redact(page));
                } else if (!front->open_address(page)) {
                    Logger::warning("Unable to open browser automatically: " + redact(page));
                }
            } catch (const std::exception& error) {
                Logger::warning(std::string("Unable to open browser automatically: ") + error.what());
            }
        }
        if (!dialog_open) {
            if (front) Logger::error("Failed to open device code dialog: it could not be shown");
            // The alert names the plain address next to the code, since here the user may have to
            // type both. It is also the only display when there is no front end.
            notifier_.show_alert(texts_.trans("microsoft_auth_device_code_instructions",
                                              {{"code", user_code}, {"url", verification_uri}}),
                                 true);
        }

        json record = _build_minecraft_profile(_poll_device_code_tokens(device_code, interval, expires_in, cancel));
        store_new_profile(record);
        set_status("ok");
        outcome = std::move(record);
    } catch (const AuthFlowCancelled&) {
        // Handlers are tried in order, so cancel and denial must stay ahead of the std::exception
        // handler to keep their own status and notice.
        set_status("cancelled");
        warn("microsoft_auth_cancelled");
    } catch (const AuthFlowDenied&) {
        set_status("denied");
        warn("microsoft_auth_denied");
    } catch (const std::exception& error) {
        set_status("error");
        Logger::error("Error completing device code auth: " + redact(std::string(error.what())));
        warn_text(failure_text(error));
    }
    // Runs after success, cancel and failure alike. An error while closing is dropped, because it
    // must not cost the caller a profile that is already stored.
    if (dialog_open && front) {
        try {
            front->close_device_code_dialog();
        } catch (const std::exception&) {
        }
    }
    return outcome;
}

}  // namespace quelt
