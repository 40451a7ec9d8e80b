#pragma once
// XSTS refuses some accounts with a numeric "XErr" (no Xbox profile, a child outside a family,
// a country where the service is closed ...). These get a sentence a player can act on instead
// of the raw answer.
#include <cstdint>
#include <optional>
#include <string>

namespace quelt::auth {

struct XstsRefusal {
    std::string message;  // English, for the log
    std::string key;      // translation key for the player
};

std::optional<XstsRefusal> xsts_refusal(std::int64_t xerr);

}  // namespace quelt::auth
