#include "engine/views/profile_rows.h"

namespace quelt {

std::vector<ProfileRow> profile_rows(const json& profiles, std::string& active_key) {
    std::vector<ProfileRow> rows;
    if (!profiles.is_object()) return rows;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        const std::string key = it.key();
        const json record = it.value();
        if (flag_member(record, "default")) active_key = key;
        ProfileRow row;
        row.key = key;
        row.name = text_member(record, "name", key);
        row.id = text_member(record, "id");
        row.microsoft = member_or_null(record, "access_token") != json("offline");
        // As the list is built: a later default turns this on in its own row only.
        row.switch_on = active_key == key;
        row.record = record;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace quelt
