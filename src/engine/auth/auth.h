#pragma once
// Microsoft sign-in for the game: the sign-in address with PKCE, the code and device-code
// exchanges, the chain through Xbox Live and XSTS to the game services token and profile, the
// refresh of stored tokens before they expire, and the interactive flows (the embedded sign-in
// window first, the device code as fallback) that store the resulting profile.
//
// Build one per run (the hub does) with the settings, the profile store, the texts and the
// notifier; the front end adds its prompts (device-code dialog, browser) and the program that
// runs the sign-in window. Every operation is safe from any thread; the interactive ones block
// for minutes and belong on a worker. Tokens are never kept here: they live in the store.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/ports.h"
#include "base/text/json_text.h"
#include "base/text_lookup.h"
#include "engine/auth/auth_http.h"
#include "engine/auth/cancel_event.h"
#include "engine/auth/sign_in_prompts.h"

namespace quelt {

class Config;
class Profiles;

class Auth {
public:
    Auth(Config& config, Profiles& profiles, const TextLookup& texts, Notifier& notifier);

    // --- the token chain ---
    // The sign-in address; also sets the pending state (state and code verifier).
    std::string start_auth();
    // The code of the desktop redirect carrying the pending sign-in's state, or no value after
    // logging why.
    std::optional<std::string> _extract_auth_code(const std::string& input);
    json _exchange_code_for_tokens(const std::string& code);
    json _request_device_code_data();
    json _poll_device_code_tokens(const std::string& device_code, long long interval, long long expires_in,
                                  const std::shared_ptr<CancelEvent>& cancel);
    json _refresh_tokens(const std::string& refresh_token);
    // Xbox Live, XSTS, game login and profile: the sign-in result record.
    json _build_minecraft_profile(const json& ms_tokens);
    void _enforce_official_auth_config();
    void _clear_pending_state();
    bool _is_token_fresh(const json& profile) const;

    // The profile to play with, refreshed when it is about to expire (or always with `force`).
    json refresh_access_token(const json& profile, bool force = false);
    // The store's default profile with fresh tokens, or no value.
    std::optional<json> get_default_profile_data();
    // True when the game services accept the profile's token (refreshing once on a 401).
    bool verify(const json& profile);

    // --- the interactive flows ---
    std::optional<json> authenticate_with_embedded_or_device_code();
    std::optional<json> authenticate_with_embedded_webview(bool show_errors = true);
    std::optional<json> authenticate_with_device_code();
    std::optional<json> complete_auth_from_input(const std::string& input, bool show_errors = true);
    // The caller side of the sign-in window: the redirect address, or no value with the status set.
    std::optional<std::string> run_embedded_sign_in(const std::string& login_url, bool show_errors);

    std::string last_auth_status() const;
    bool has_pending_sign_in() const;
    std::string login_url() const;

    // The front end's prompts (shared so a worker never sees them freed); none: no dialog.
    void set_prompts(std::shared_ptr<SignInPrompts> prompts);
    // The sign-in window's program, started with "--embedded-auth-runner"; empty or missing: there
    // is no sign-in window.
    void set_runner_program(std::filesystem::path program);
    // How long the sign-in window may stay open (tests shorten it).
    void set_embedded_timeout(std::chrono::milliseconds timeout) { embedded_timeout_ = timeout; }
    // Pause between attempts of a request (tests shorten it).
    void set_retry_sleep(std::function<void(double)> sleep) { http_ = auth::AuthHttp(std::move(sleep)); }

    const std::string client_id() const;
    const std::string redirect_url() const;

private:
    void set_status(const std::string& status);
    void warn(const std::string& key, bool show = true);
    void warn_text(const std::string& text, bool show = true);
    // "microsoft_auth_failed: <reason>", with the translated reason where the error has one.
    std::string failure_text(const std::exception& error) const;
    // The notice of the last account that Xbox or the game services refused.
    std::string refusal_text() const;
    std::shared_ptr<SignInPrompts> prompts() const;
    // Creates the profile under its name; throws when the store refuses.
    void store_new_profile(json& record);
    std::optional<json> device_code_flow();

    Config& config_;
    Profiles& profiles_;
    const TextLookup& texts_;
    Notifier& notifier_;
    auth::AuthHttp http_;

    mutable std::mutex state_mutex_;
    std::string login_url_;
    std::string state_;
    std::string code_verifier_;
    std::string client_id_;
    std::string redirect_url_;
    std::string last_auth_status_;
    std::string last_refusal_text_;
    std::shared_ptr<SignInPrompts> prompts_;
    std::filesystem::path runner_program_;
    std::chrono::milliseconds embedded_timeout_;

    std::mutex auth_lock_;     // one interactive sign-in at a time, taken without waiting
    std::mutex refresh_lock_;  // one token refresh at a time
};

}  // namespace quelt
