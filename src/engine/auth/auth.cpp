/*
 * Handles the Microsoft side of sign-in: it builds the sign-in address, checks the redirect that
 * comes back, and trades a code, device code or refresh token for tokens. In the redirect flow
 * start_auth() must come first, because it stores the state that _extract_auth_code() compares and
 * the verifier that _exchange_code_for_tokens() sends. The device-code flow needs neither. Shared
 * fields are copied out under short locks of state_mutex_, so the lock is not held while a request
 * here runs.
 */
#include "engine/auth/auth.h"

#include <algorithm>
#include <thread>

#include "base/crypto/digest.h"
#include "base/log/logger.h"
#include "base/text/text.h"
#include "base/text/url_parts.h"
#include "engine/auth/auth_constants.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/redact.h"
#include "engine/auth/sign_in_tokens.h"
#include "engine/settings/config.h"

namespace quelt {

using namespace auth;

// Keeps references to all four arguments, so they must outlive this object.
Auth::Auth(Config& config, Profiles& profiles, const TextLookup& texts, Notifier& notifier)
    : config_(config),
      profiles_(profiles),
      texts_(texts),
      notifier_(notifier),
      client_id_(OFFICIAL_MINECRAFT_CLIENT_ID),
      redirect_url_(desktop_redirect_url()),
      embedded_timeout_(std::chrono::seconds(EMBEDDED_AUTH_TIMEOUT_SEC)) {}

// Returns a copy taken under state_mutex_. The mutex is not recursive, so calling this while
// holding it would deadlock; the same goes for the other locking accessors.
const std::string Auth::client_id() const {
    std::lock_guard lock(state_mutex_);
    return client_id_;
}

const std::string Auth::redirect_url() const {
    std::lock_guard lock(state_mutex_);
    return redirect_url_;
}

std::string Auth::last_auth_status() const {
    std::lock_guard lock(state_mutex_);
    return last_auth_status_;
}

// Both halves are needed to finish: the state to accept the redirect, the verifier to exchange its
// code.
bool Auth::has_pending_sign_in() const {
    std::lock_guard lock(state_mutex_);
    return !state_.empty() && !code_verifier_.empty();
}

std::string Auth::login_url() const {
    std::lock_guard lock(state_mutex_);
    return login_url_;
}

void Auth::set_status(const std::string& status) {
    std::lock_guard lock(state_mutex_);
    last_auth_status_ = status;
}

void Auth::set_prompts(std::shared_ptr<SignInPrompts> prompts) {
    std::lock_guard lock(state_mutex_);
    prompts_ = std::move(prompts);
}

std::shared_ptr<SignInPrompts> Auth::prompts() const {
    std::lock_guard lock(state_mutex_);
    return prompts_;
}

void Auth::set_runner_program(std::filesystem::path program) {
    std::lock_guard lock(state_mutex_);
    runner_program_ = std::move(program);
}

void Auth::warn(const std::string& key, bool show) {
    if (show) notifier_.show_alert(texts_.trans(key), true);
}

void Auth::warn_text(const std::string& text, bool show) {
    if (show) notifier_.show_alert(text, true);
}

// The exception's own text is the fallback reason; an AuthError with a user key gives a translated
// one instead. Redaction comes last because the text may quote a server answer.
std::string Auth::failure_text(const std::exception& error) const {
    std::string reason = error.what();
    if (const auto* auth_error = dynamic_cast<const AuthError*>(&error); auth_error && !auth_error->user_key().empty())
        reason = texts_.trans(auth_error->user_key());
    return texts_.trans("microsoft_auth_failed") + ": " + redact(reason);
}

std::string Auth::refusal_text() const {
    std::lock_guard lock(state_mutex_);
    return last_refusal_text_;
}

void Auth::_enforce_official_auth_config() {
    {
        // This lock has its own scope so that it is released before the settings are touched.
        std::lock_guard lock(state_mutex_);
        client_id_ = OFFICIAL_MINECRAFT_CLIENT_ID;
        redirect_url_ = desktop_redirect_url();
    }
    // Older builds let these be changed; a foreign client id would break the token chain.
    try {
        // A settings failure is swallowed because the values set above already apply; a key left
        // behind is tried again on the next call.
        for (const char* key : {"microsoft_client_id", "microsoft_redirect_url"})
            if (config_.contains(key)) config_.delete_key(key);
    } catch (const std::exception&) {
    }
}

// Afterwards _extract_auth_code() refuses every redirect, as there is no state left to match.
void Auth::_clear_pending_state() {
    std::lock_guard lock(state_mutex_);
    login_url_.clear();
    state_.clear();
    code_verifier_.clear();
}

// A second call replaces the pending values, so a redirect from the earlier address no longer
// matches.
std::string Auth::start_auth() {
    _enforce_official_auth_config();
    const std::string state = make_state();
    const std::string verifier = make_code_verifier();
    // Only the challenge derived from the verifier goes into the address. The verifier stays here
    // until the exchange, so a code seen in the redirect cannot be redeemed without it.
    url::Params params = {{"client_id", client_id()},
                          {"response_type", "code"},
                          {"response_mode", "query"},
                          {"redirect_uri", redirect_url()},
                          {"scope", MICROSOFT_SCOPE},
                          {"state", state},
                          {"code_challenge", code_challenge(verifier)},
                          {"code_challenge_method", "S256"}};
    const std::string prompt = config_.get_text("auth_prompt_mode", "select_account");
    // Any other setting value leaves the parameter out, and the server then decides what to show.
    if (prompt == "select_account" || prompt == "login") params.emplace_back("prompt", prompt);
    params.emplace_back("ui_locales", "uk-UA");
    const std::string address = url::add_params(authorize_url(), params);
    // Locked only now because client_id() and redirect_url() above take the same mutex. The three
    // fields change together, so no reader sees the state of one sign-in with the verifier of
    // another.
    std::lock_guard lock(state_mutex_);
    state_ = state;
    code_verifier_ = verifier;
    login_url_ = address;
    return address;
}

std::optional<std::string> Auth::_extract_auth_code(const std::string& input) {
    const std::string text = trim_whitespace(input);
    if (text.empty()) return std::nullopt;
    // Only the desktop redirect of the sign-in this launcher started counts: a bare code or an
    // address elsewhere could be anyone's, handed in to sign this launcher into their account.
    if (!is_desktop_redirect(text)) {
        Logger::error("The sign-in answer is not the desktop redirect; it is ignored");
        return std::nullopt;
    }
    const url::Params params = url::query_and_fragment_params(text);
    // Stays empty when no sign-in is pending. The emptiness test below is needed because a
    // redirect with an empty state would otherwise compare equal.
    std::string expected;
    {
        std::lock_guard lock(state_mutex_);
        expected = state_;
    }
    // Neither value is logged: the state is what ties the redirect to this sign-in.
    if (expected.empty() || !url::has(params, "state") ||
        !crypto::equal_in_constant_time(url::first(params, "state"), expected)) {
        Logger::error("The sign-in redirect does not carry this sign-in's state; it is ignored");
        return std::nullopt;
    }
    // Looked at only after the state has matched, so a foreign address cannot put its own error
    // text into the log.
    if (url::has(params, "error")) {
        const std::string description = url::first(params, "error_description");
        // The server's own words, made one line and stripped of anything secret.
        Logger::error("Microsoft redirect returned error: " + redact(description.empty() ? url::first(params, "error") : description));
        return std::nullopt;
    }
    if (!url::has(params, "code")) return std::nullopt;
    return url::first(params, "code");
}

// The server checks the verifier against the challenge sent by start_auth() and expects the same
// client id and redirect address as in that request.
json Auth::_exchange_code_for_tokens(const std::string& code) {
    std::string verifier;
    {
        std::lock_guard lock(state_mutex_);
        verifier = code_verifier_;
    }
    const json tokens = AuthHttp::strict("microsoft token exchange",
                                         http_.post_form("microsoft token exchange", token_url(),
                                                         {{"client_id", client_id()},
                                                          {"code", code},
                                                          {"code_verifier", verifier},
                                                          {"grant_type", "authorization_code"},
                                                          {"redirect_uri", redirect_url()},
                                                          {"scope", MICROSOFT_SCOPE}}));
    if (text_member(tokens, "access_token").empty()) throw AuthError("Token response missing access_token: " + redact(tokens));
    return tokens;
}

json Auth::_request_device_code_data() {
    return AuthHttp::strict("microsoft device code init",
                            http_.post_form("microsoft device code init", device_code_url(),
                                            {{"client_id", client_id()}, {"response_type", "device_code"}, {"scope", MICROSOFT_SCOPE}}));
}

json Auth::_poll_device_code_tokens(const std::string& device_code, long long interval, long long expires_in,
                                    const std::shared_ptr<CancelEvent>& cancel) {
    // A zero or negative interval becomes one second, so the loop cannot hammer the server.
    long long poll_interval = std::max(1LL, interval);
    // At least 30 seconds are allowed: an expires_in of 10 gives 30, and 900 stays 900. The steady
    // clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(30LL, expires_in));
    // The cancel event also ends the sleep between polls, so Cancel is felt at once.
    auto sleep = [&](long long seconds) {
        if (cancel) {
            cancel->wait_for(std::chrono::seconds(seconds));
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        }
    };
    // The deadline is tested only between polls, so the call can overrun it by one sleep and one
    // request.
    while (std::chrono::steady_clock::now() < deadline) {
        if (cancel && cancel->is_set()) throw AuthFlowCancelled();
        const AuthAnswer answer = http_.post_form("microsoft device code poll", token_url(),
                                                  {{"client_id", client_id()},
                                                   {"grant_type", "device_code"},
                                                   {"device_code", device_code}});
        if (answer.status == 200 && !text_member(answer.body, "access_token").empty()) {
            json tokens = answer.body;
            // Gives the result a refresh_token field in either case, with null meaning that none
            // was issued.
            if (!tokens.contains("refresh_token")) tokens["refresh_token"] = nullptr;
            return tokens;
        }
        // Trimmed and put in lower case so the comparisons below do not depend on the server's
        // spelling. The two waiting answers keep the loop going; everything else throws.
        const std::string error = ascii_lower(trim_whitespace(text_member(answer.body, "error")));
        if (error == "authorization_pending") {
            sleep(poll_interval);
        } else if (error == "slow_down") {
            poll_interval += 2;
            sleep(poll_interval);
        } else if (error == "access_denied" || error == "authorization_declined") {
            throw AuthFlowDenied();
        } else if (error == "code_expired" || error == "expired_token" || error == "bad_verification_code") {
            // An expired code cannot be revived by more polling, so the error kind asks for a new
            // sign-in, as does the time-out after the loop.
            throw AuthError("Device code expired before confirmation", {}, ErrorKind::needs_sign_in);
        } else {
            // Also reached by a 200 answer without an access token; the status decides the error
            // kind.
            throw AuthError("Device code polling failed: HTTP " + std::to_string(answer.status) + " " + redact(answer.body),
                            {}, kind_for_status(answer.status));
        }
    }
    throw AuthError("Device code authorization timed out", {}, ErrorKind::needs_sign_in);
}

json Auth::_refresh_tokens(const std::string& refresh_token) {
    json tokens = AuthHttp::strict("microsoft token refresh",
                                   http_.post_form("microsoft token refresh", token_url(),
                                                   {{"client_id", client_id()},
                                                    {"refresh_token", refresh_token},
                                                    {"grant_type", "refresh_token"},
                                                    {"redirect_uri", redirect_url()},
                                                    {"scope", MICROSOFT_SCOPE}}));
    if (text_member(tokens, "access_token").empty()) throw AuthError("Refresh response missing access_token: " + redact(tokens));
    // A refresh answer may leave out a new refresh token. Keeping the one just used means the
    // stored profile can be refreshed again next time.
    if (!tokens.contains("refresh_token") || tokens["refresh_token"].is_null()) tokens["refresh_token"] = refresh_token;
    return tokens;
}

// Supplies the current time; the rule itself is in is_token_fresh().
bool Auth::_is_token_fresh(const json& profile) const { return is_token_fresh(profile, now_seconds()); }

}  // namespace quelt
