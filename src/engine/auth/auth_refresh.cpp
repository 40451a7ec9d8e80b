// Keeping a stored account usable: the refresh before expiry, the default profile for a launch
// and the validity check of the profiles page.
#include "base/http/http_client.h"
#include "base/log/logger.h"
#include "engine/auth/auth.h"
#include "engine/auth/auth_constants.h"
#include "engine/auth/redact.h"
#include "engine/auth/sign_in_tokens.h"
#include "engine/settings/profiles.h"

namespace quelt {

using namespace auth;

json Auth::refresh_access_token(const json& profile, bool force) {
    const std::string key = text_member(profile, "name");
    const json& stored_refresh = member_or_null(profile, "refresh_token");
    if (stored_refresh == json("offline")) return profile;
    if (!force && _is_token_fresh(profile)) return profile;
    // A token still sealed is of another user or machine; the service would only refuse it.
    if (account_tokens_unreadable(profile)) return profile;
    _enforce_official_auth_config();
    if (!stored_refresh.is_string() || stored_refresh.get<std::string>().empty()) return profile;

    std::lock_guard lock(refresh_lock_);
    auto refreshed_record = [&](const std::string& refresh_token) -> std::optional<json> {
        try {
            return _build_minecraft_profile(_refresh_tokens(refresh_token));
        } catch (const std::exception& error) {
            Logger::error("Error refreshing access token: " + redact(std::string(error.what())));
            return std::nullopt;
        }
    };
    if (key.empty()) return refreshed_record(stored_refresh.get<std::string>()).value_or(profile);

    // The file lock is held from the re-read to the write: a second process (the command line
    // beside the window) waits here and then finds the token this one got, instead of spending
    // the same refresh token again (the service rotates them, so the second use would fail).
    json latest = profile;
    try {
        json stored = profiles_.update_record_exclusive(key, [&](const json& on_disk) -> std::optional<json> {
            if (on_disk.is_object() && !on_disk.empty()) latest = on_disk;
            if (!force && _is_token_fresh(latest)) return std::nullopt;
            // Forced because the caller's token was refused: a fresh one someone else stored since counts.
            if (force && _is_token_fresh(latest) &&
                text_member(latest, "access_token") != text_member(profile, "access_token"))
                return std::nullopt;
            const std::string refresh_token = text_member(latest, "refresh_token", stored_refresh.get<std::string>());
            if (refresh_token.empty() || refresh_token == "offline") return std::nullopt;
            auto record = refreshed_record(refresh_token);
            if (record) latest = *record;
            return record;
        });
        return stored.empty() ? latest : stored;
    } catch (const std::exception& error) {
        Logger::error("Error refreshing access token: " + redact(std::string(error.what())));
        return latest;
    }
}

std::optional<json> Auth::get_default_profile_data() {
    try {
        auto profile = profiles_.get_default_profile();
        if (!profile || !profile->is_object() || profile->empty()) return std::nullopt;
        return refresh_access_token(*profile);
    } catch (const std::exception& error) {
        Logger::error("Error getting default profile data: " + redact(std::string(error.what())));
        return std::nullopt;
    }
}

bool Auth::verify(const json& profile) {
    auto status_of = [](const std::string& token) {
        try {
            return http::get(game_profile_url(), {.headers = {{"Authorization", "Bearer " + token}},
                                                  .connect_timeout = VERIFY_TIMEOUT_SEC,
                                                  .idle_timeout = VERIFY_TIMEOUT_SEC})
                .status;
        } catch (const http::HttpError& error) {
            if (error.category() == http::Category::Status) return error.status();
            throw;
        }
    };
    std::string token = text_member(profile, "access_token");
    if (token.empty() || account_tokens_unreadable(profile)) return false;
    try {
        long status = status_of(token);
        if (status == 401) {
            const json refreshed = refresh_access_token(profile, true);
            token = text_member(refreshed, "access_token");
            if (token.empty()) return false;
            status = status_of(token);
        }
        return status == 200;
    } catch (const std::exception& error) {
        Logger::error("Error checking Microsoft auth: " + redact(std::string(error.what())));
        return false;
    }
}

}  // namespace quelt
