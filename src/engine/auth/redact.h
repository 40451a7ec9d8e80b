#pragma once
// Keeps secrets out of the log and the terminal: every record that quotes a service's answer,
// a redirect address or the sign-in window's output passes through here first. Token, code and
// verifier values become "<redacted>"; everything else stays readable.
//
// The text is cut to REDACT_INPUT_CAP bytes first and then read once from left to right (no
// backtracking pattern), so a hostile or huge answer costs linear time and no stack. Control
// characters become spaces: a record stays one line whatever the server put in its text.
#include <cstddef>
#include <string>

#include "base/text/json_text.h"

namespace quelt::auth {

inline constexpr std::size_t REDACT_INPUT_CAP = 4096;

// Names are matched without regard to case, "_" or "-" (access_token, accessToken, ACCESS-TOKEN):
// access_token, refresh_token, id_token, code, code_verifier, device_code, client_secret,
// password, token, identityToken, RpsTicket, state and Authorization. Their values lose their
// text in JSON ("name":"value"), form ("name=value&"), header ("Authorization: Bearer value")
// and escaped JSON (\"name\":\"value\") forms; so does any "Bearer value" and "XBL3.0 x=value".
std::string redact(const std::string& text);
std::string redact(const json& value);

}  // namespace quelt::auth
