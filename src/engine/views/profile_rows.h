#pragma once
// What the profiles page lists, worked out without widgets: one row per stored profile in the
// store's order, its kind and whether its switch is on. The switch follows the last record seen
// with `default` true; the key stays active after that profile is deleted, so no switch is on
// until another is chosen.
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

struct ProfileRow {
    std::string key;
    std::string name;
    std::string id;
    bool microsoft = false;   // any token but "offline"
    bool switch_on = false;
    json record;              // with plain tokens, for the validity check
};

// `active_key` is read and updated as the page's active profile key.
std::vector<ProfileRow> profile_rows(const json& profiles, std::string& active_key);

}  // namespace quelt
