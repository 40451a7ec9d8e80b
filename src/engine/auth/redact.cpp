#include "engine/auth/redact.h"

#include <regex>

namespace quelt::auth {

namespace {
constexpr const char* SECRET_NAMES = "access_token|refresh_token|id_token|code|code_verifier|device_code|Token|identityToken|RpsTicket";
}  // namespace

std::string redact(const std::string& text) {
    static const std::regex json_member(std::string("\"(") + SECRET_NAMES + ")\"(\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"");
    static const std::regex parameter(std::string("([?&#](?:") + SECRET_NAMES + ")=)[^&#\\s\"']*");
    static const std::regex bearer("(Bearer |XBL3\\.0 x=)[^\\s\"']+");
    std::string out = std::regex_replace(text, json_member, "\"$1\"$2\"<redacted>\"");
    out = std::regex_replace(out, parameter, "$1<redacted>");
    out = std::regex_replace(out, bearer, "$1<redacted>");
    return out;
}

std::string redact(const json& value) { return redact(value.dump()); }

}  // namespace quelt::auth
