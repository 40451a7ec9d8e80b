// The rules on single profile records: names, expiry, unreadable tokens, offline identifiers.
#include <cmath>

#include "base/crypto/digest.h"
#include "engine/settings/profiles.h"

namespace quelt {

namespace {

constexpr const char* ENCRYPTED_PREFIX = "enc::";
constexpr const char* OFFLINE = "offline";
constexpr const char* WHITESPACE = " \t\n\r\f\v";

bool is_offline(const json& value) { return value.is_string() && value.get_ref<const std::string&>() == OFFLINE; }

}  // namespace

// Returns the text key of the problem, or an empty string for a usable name. The length is counted
// in bytes, which equals characters for any name that passes, because the loop refuses everything
// outside ASCII letters, digits and "_".
std::string offline_name_problem(const std::string& name) {
    if (name.find_first_not_of(WHITESPACE) == std::string::npos) return "profile_name_empty";
    if (name.size() < 3 || name.size() > 16) return "profile_name_invalid";
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) return "profile_name_invalid";
    }
    return {};
}

std::optional<std::int64_t> profile_expires_at(const json& profile) {
    if (!profile.is_object()) return std::nullopt;
    auto it = profile.find("expires_at");
    if (it == profile.end()) return std::nullopt;
    const json& value = *it;
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The limit stays below the int64 maximum of about 9.22e18, so the cast below cannot
        // overflow; NaN and infinities are refused too.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18) return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(number));
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        // At most 18 digits are accepted, which always fit in 64 bits, so stoll cannot throw. A
        // lone sign has no digits and gives no value.
        if (start >= text.size() || text.size() - start > 18) return std::nullopt;
        for (size_t i = start; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// Expects a record read through Profiles: decryption strips the prefix, so a prefix still there
// means the token could not be opened.
bool account_tokens_unreadable(const json& profile) {
    if (!profile.is_object()) return false;
    for (const char* field : {"access_token", "refresh_token"})
        if (auto it = profile.find(field); it != profile.end() && it->is_string() && it->get_ref<const std::string&>().starts_with(ENCRYPTED_PREFIX)) return true;
    return false;
}

// A record without an access token, or with the offline marker, does not expire. A token whose
// expiry is missing or unreadable counts as expired, as does one expiring exactly at `now`.
bool account_token_expired(const json& profile, std::int64_t now) {
    if (!profile.is_object()) return false;
    auto token = profile.find("access_token");
    if (token == profile.end() || is_offline(*token)) return false;
    const auto expires = profile_expires_at(profile);
    return !expires || *expires <= now;
}

// The 32 hex digits are cut 8-4-4-4-12. The name is hashed as given, so "Alex" and "alex" get
// different identifiers.
std::string Profiles::generate_offline_player_uuid(const std::string& name) {
    std::string hex = crypto::to_hex(crypto::md5("OfflinePlayer:" + name));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace quelt
