/*
 * Produces the random and hashed values a PKCE sign-in sends, and reads tokens and expiry times
 * back. Whatever cannot be read counts as empty claims or as a token that is not fresh, so callers
 * get no exception for a malformed token.
 */
#include "engine/auth/sign_in_tokens.h"

#include "engine/settings/profiles.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "base/crypto/digest.h"
#include "engine/auth/auth_constants.h"

namespace quelt::auth {

namespace {
std::string unpadded_base64url(std::string_view bytes) {
    std::string out = crypto::base64_encode(bytes, true);
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}
}  // namespace

std::string make_state() { return unpadded_base64url(crypto::random_bytes(24)); }

std::string make_code_verifier() {
    const size_t alphabet = std::strlen(PKCE_CHARACTERS);
    // Bytes at or above the largest multiple of 66 are dropped, so every character is equally likely.
    const unsigned limit = 256 - 256 % alphabet;
    std::string out;
    // With 66 characters the limit is 256 - 58 = 198, so bytes 198 to 255 are skipped. That leaves
    // about 99 of 128 bytes on average, and the outer loop draws again when a batch falls short of
    // 96.
    while (out.size() < 96) {
        for (const unsigned char byte : crypto::random_bytes(128)) {
            if (byte >= limit) continue;
            out += PKCE_CHARACTERS[byte % alphabet];
            if (out.size() == 96) break;
        }
    }
    return out;
}

std::string code_challenge(const std::string& verifier) { return unpadded_base64url(crypto::sha256(verifier)); }

json decode_claims(const std::string& token) {
    const auto first_dot = token.find('.');
    if (first_dot == std::string::npos) return json::object();
    const auto second_dot = token.find('.', first_dot + 1);
    // A token with a single dot is read up to its end. The "=" signs that tokens leave out are put
    // back below, up to a multiple of four, before decoding.
    std::string part = token.substr(first_dot + 1, second_dot == std::string::npos ? std::string::npos : second_dot - first_dot - 1);
    while (part.size() % 4 != 0) part += '=';
    try {
        auto claims = parse_json_object(crypto::base64_decode(part));
        return claims ? *claims : json::object();
    } catch (const std::exception&) {
        return json::object();
    }
}

std::optional<std::int64_t> expires_at_of(const json& profile) { return profile_expires_at(profile); }

bool is_token_fresh(const json& profile, std::int64_t now) {
    const auto expires = expires_at_of(profile);
    // With a leeway of 300 and `now` at 1000, an expiry of 1300 is not fresh and 1301 is. A
    // missing expiry counts as not fresh.
    return expires && *expires > now + TOKEN_REFRESH_LEEWAY_SEC;
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace quelt::auth
