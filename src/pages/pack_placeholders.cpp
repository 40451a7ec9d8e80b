/*
 * Turns JSON from the pack list into Version records for cards, and filters the records already in
 * the catalogue. new_placeholders leads the way: each element goes through read_pack_entry, and
 * what is neither installed nor seen goes on to make_placeholder. The pack id ties the two sides
 * together, since it is compared with the id of the catalogue's pack records.
 */
#include "pages/pack_placeholders.h"

namespace quelt {

namespace {

// Blank text and values that are not strings both give an empty string. For "  a b " the first
// kept index is 2 and the last 4, so 3 characters from index 2 are returned.
std::string trimmed(const json& value) {
    if (!value.is_string()) return {};
    const std::string text = value.get<std::string>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The object and key tests come first because reading a missing key of a const json is undefined.
// The text is not trimmed.
std::optional<std::string> text_of(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return std::nullopt;
    std::string value = object[key].get<std::string>();
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PackEntry> read_pack_entry(const json& pack) {
    if (!pack.is_object()) return std::nullopt;
    const json client = pack.contains("client") ? pack["client"] : json();
    std::string id = client.is_object() && client.contains("ver_id") ? trimmed(client["ver_id"]) : std::string();
    const std::string name = pack.contains("name") ? trimmed(pack["name"]) : std::string();
    if (id.empty()) id = name;
    if (id.empty()) return std::nullopt;
    // With only the name "Sky", both fields are "Sky"; with only ver_id "s1", both are "s1".
    PackEntry entry{id, name.empty() ? id : name, text_of(pack, "image")};
    // The pack's own image wins over the client's.
    if (!entry.image) entry.image = text_of(client, "image");
    return entry;
}

Version make_placeholder(const PackEntry& pack) {
    json data = {{"name", pack.display_name}, {"version", pack.pack_id}, {"client", "QueltCraft"}, {"id", pack.pack_id}};
    if (pack.image) data["image"] = *pack.image;
    Version record(pack.display_name, data);
    record.is_remote = true;
    record.remote_pack_id = pack.pack_id;
    return record;
}

std::vector<Version> home_records(const std::vector<Version>& all, bool queltcraft_enabled) {
    std::vector<Version> shown;
    for (const auto& record : all) {
        if (!record.is_queltcraft() || queltcraft_enabled || record.is_home_pinned()) shown.push_back(record);
    }
    return shown;
}

std::optional<Version> installed_pack(const std::vector<Version>& catalogue, const std::string& pack_id) {
    for (const auto& record : catalogue) {
        if (record.is_queltcraft() && !record.id.empty() && record.id == pack_id) return record;
    }
    return std::nullopt;
}

std::vector<Version> new_placeholders(const json& pack_list, const std::vector<Version>& catalogue,
                                      std::set<std::string>& seen) {
    std::set<std::string> installed;
    for (const auto& record : catalogue) {
        if (record.is_queltcraft() && !record.id.empty()) installed.insert(record.id);
    }
    std::vector<Version> placeholders;
    if (!pack_list.is_array()) return placeholders;
    for (const auto& pack : pack_list) {
        auto entry = read_pack_entry(pack);
        if (!entry || installed.count(entry->pack_id) || seen.count(entry->pack_id)) continue;
        // Installed packs are skipped without entering `seen`.
        seen.insert(entry->pack_id);
        placeholders.push_back(make_placeholder(*entry));
    }
    return placeholders;
}

}  // namespace quelt
