#pragma once
// What the home page shows, worked out without widgets: which catalogue records get a card, and
// which packs of the pack server get a placeholder card (packs not installed, each once).
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "engine/catalogue/version.h"

namespace quelt {

struct PackEntry {
    std::string pack_id;
    std::string display_name;
    std::optional<std::string> image;
};

// The pack id is client.ver_id, else the name; no value when both are empty.
std::optional<PackEntry> read_pack_entry(const json& pack);
// An unsaved record that stands for a pack not installed yet.
Version make_placeholder(const PackEntry& pack);
// Every record that is not a pack; packs too when the pack section is on, or when pinned.
std::vector<Version> home_records(const std::vector<Version>& all, bool queltcraft_enabled);
// The installed pack record with this pack id, first in catalogue order.
std::optional<Version> installed_pack(const std::vector<Version>& catalogue, const std::string& pack_id);
// Placeholders for the server's packs in its order, skipping installed ones and ids in `seen`
// (which gains every id used).
std::vector<Version> new_placeholders(const json& pack_list, const std::vector<Version>& catalogue,
                                      std::set<std::string>& seen);

}  // namespace quelt
