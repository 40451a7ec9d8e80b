#pragma once
// What the modpack grid and the mod browser show of a Modrinth search answer, read with
// defaults so a hit with missing or odd members still makes a card. Every text is capped: the
// answer comes from a server and is shown as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "base/text_lookup.h"
#include "engine/catalogue/version.h"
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
    std::vector<std::string> game_versions;  // as the answer lists them (oldest first)
    std::vector<std::string> loaders;        // "fabric", "forge", "neoforge", "quilt" among its categories
};

// Caps of the texts read from an answer, in characters.
constexpr std::size_t HIT_TITLE_CAP = 120;
constexpr std::size_t HIT_DESCRIPTION_CAP = 300;
constexpr std::size_t HIT_VERSIONS_CAP = 400;  // game versions kept per hit

// The answer's hits in order; an answer without a hit list gives none.
std::vector<ModrinthHit> read_hits(const json& answer);

// "by Ann • 1,234,567 downloads"
std::string hit_byline(const ModrinthHit& hit, const TextLookup& texts);
// 1234567 -> "1,234,567"
std::string grouped_number(std::int64_t value);
// 1234567 -> "1.2M", 15300 -> "15.3K", 999 -> "999": a count at a glance on a small card.
std::string short_count(std::int64_t value);

// The newest `most` game versions, newest first, with "+n" for the rest: "1.20.1, 1.20 +3".
// Snapshots ("23w31a", "1.20-pre1") are left out while a release is among them.
std::string game_versions_summary(const std::vector<std::string>& versions, std::size_t most = 3);
// "Fabric, Quilt"; empty without a loader.
std::string loaders_summary(const std::vector<std::string>& loaders);

// Whether the mod of `hit` is among `installed` (by metadata id or name, letter case aside).
bool hit_installed(const ModrinthHit& hit, const std::vector<ModEntry>& installed);

// What a player judges a pack version by, read from a Modrinth version answer.
struct PackVersionFacts {
    std::string game_versions;  // game_versions_summary of its game versions
    std::string loaders;        // loaders_summary of its loaders ("Fabric")
    std::string date;           // "2024-06-01", empty when the answer has none
};
PackVersionFacts pack_version_facts(const json& version);

// The pack's title as a version name, made unique in `catalogue`: "Sky Pack", else "Sky Pack 2"...
std::string proposed_pack_name(const std::string& title, const std::vector<Version>& catalogue);

}  // namespace quelt
