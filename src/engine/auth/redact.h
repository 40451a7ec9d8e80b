#pragma once
// Keeps secrets out of the log and the terminal: every record that quotes a service's answer,
// a redirect address or the sign-in window's output passes through here first. Token, code and
// verifier values become "<redacted>"; everything else stays readable.
#include <string>

#include "base/text/json_text.h"

namespace quelt::auth {

// JSON members and query parameters named like a secret (access_token, refresh_token, id_token,
// code, code_verifier, device_code, Token, identityToken, RpsTicket) lose their values, and
// so does a bearer token.
std::string redact(const std::string& text);
std::string redact(const json& value);

}  // namespace quelt::auth
