#pragma once
// The small pure pieces of Microsoft sign-in: PKCE values, reading the claims of a game token
// and deciding whether a stored profile's token is still fresh. No network, no state.
#include <cstdint>
#include <optional>
#include <string>

#include "base/text/json_text.h"

namespace quelt::auth {

// 24 random bytes as URL-safe Base64 without padding: 32 characters.
std::string make_state();
// 96 characters drawn evenly from the 66 PKCE characters with the OS's secure generator.
std::string make_code_verifier();
// URL-safe Base64 of SHA-256(verifier), without "=" padding.
std::string code_challenge(const std::string& verifier);

// The claims (the JSON of the second dot-separated part) of a token; an empty object when the
// token cannot be read.
json decode_claims(const std::string& token);

// `expires_at` as a whole number: a number cut to its whole part, a text of decimal digits;
// anything else gives no value.
std::optional<std::int64_t> expires_at_of(const json& profile);
// True when `expires_at` lies more than the refresh leeway (300 s) after `now`.
bool is_token_fresh(const json& profile, std::int64_t now);
std::int64_t now_seconds();

}  // namespace quelt::auth
