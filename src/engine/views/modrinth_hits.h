#pragma once
// What the modpack grid and the mod browser show of a Modrinth search answer, read with
// defaults so a hit with missing or odd members still makes a card.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "base/text_lookup.h"
#include "engine/mods/mod_list.h"

namespace quelt {

struct ModrinthHit {
    std::string project_id;
    std::string slug;
    std::string title;        // "Unknown" when missing
    std::string author;       // "Unknown" when missing
    std::string description;
    std::int64_t downloads = 0;
    std::string icon_url;
};

// The answer's hits in order; an answer without a hit list gives none.
std::vector<ModrinthHit> read_hits(const json& answer);

// "by Ann • 1,234,567 downloads"
std::string hit_byline(const ModrinthHit& hit, const TextLookup& texts);
// 1234567 -> "1,234,567"
std::string grouped_number(std::int64_t value);

// Whether the mod of `hit` is among `installed` (by metadata id or name, letter case aside).
bool hit_installed(const ModrinthHit& hit, const std::vector<ModEntry>& installed);

}  // namespace quelt
