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
    _enforce_official_auth_config();
    if (!stored_refresh.is_string() || stored_refresh.get<std::string>().empty()) return profile;

    std::lock_guard lock(refresh_lock_);
    json latest = profile;
    try {
        if (!key.empty()) {
            json stored = profiles_.get_profile(key);
            if (stored.is_object() && !stored.empty()) latest = std::move(stored);
        }
    } catch (const std::exception&) {
    }
    // Another thread may have refreshed while this one waited for the lock.
    if (!force && _is_token_fresh(latest)) return latest;
    std::string refresh_token = text_member(latest, "refresh_token", stored_refresh.get<std::string>());
    if (refresh_token.empty() || refresh_token == "offline") return latest;
    try {
        const json record = _build_minecraft_profile(_refresh_tokens(refresh_token));
        if (key.empty()) return record;
        const Result saved = profiles_.edit_profile(key, record);
        if (!saved.status) Logger::error("Error saving refreshed profile " + key + ": " + saved.text);
        json read_back = profiles_.get_profile(key);
        return read_back.empty() ? record : read_back;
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
    if (token.empty()) return false;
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
