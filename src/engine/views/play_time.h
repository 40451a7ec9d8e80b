#pragma once
// How a version's time in the game reads on the versions page: "Played 3 h 05 min · last started
// 2026-12-14 21:06", or nothing for a version never started by this launcher.
#include <cstdint>
#include <string>

#include "base/text_lookup.h"
#include "engine/catalogue/version.h"

namespace quelt {

// "45 min", "3 h 5 min" (whole minutes, rounded down).
std::string play_duration_text(std::int64_t seconds, const TextLookup& texts);
// The summary line, or "" when the record holds no start.
std::string play_summary(const Version& record, const TextLookup& texts);

}  // namespace quelt
