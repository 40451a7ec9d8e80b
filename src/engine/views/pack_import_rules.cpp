/*
 * Decides whether a modpack may be installed under a typed name and builds the catalogue record
 * for it. The dialogs' choices come from pack_version_options, whose keys modrinth_install_refusal
 * later looks up in the same kind of version list. The refusal functions and the record builders
 * trim the name alike, so the name that was checked is the name that is stored. The functions only
 * read their arguments, so a refusal leaves the catalogue untouched.
 */
#include "engine/views/pack_import_rules.h"

#include "engine/install/modrinth_loader.h"
#include "engine/settings/util_service.h"

namespace quelt {

namespace {

bool name_taken(const std::string& name, const std::vector<Version>& catalogue) {
    const std::string key = UtilService::normalize_string(name);
    for (const auto& record : catalogue)
        if (record.name == name || record.version_id == key) return true;
    return false;
}

}  // namespace

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks must leave here, since substr would throw on a start of npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<PackVersionOption> pack_version_options(const json& versions) {
    std::vector<PackVersionOption> options;
    if (!versions.is_array()) return options;
    for (const auto& version : versions) {
        const std::string id = text_member(version, "id");
        // The id is the option's key and what the install check compares, so an entry without one
        // could not be chosen.
        if (id.empty()) continue;
        std::string games;
        const json& game_versions = member_or_null(version, "game_versions");
        if (game_versions.is_array())
            for (const auto& game : game_versions)
                if (game.is_string()) games += (games.empty() ? "" : ", ") + game.get<std::string>();
        options.push_back({id, text_member(version, "version_number", id) + " (" + games + ")"});
    }
    return options;
}

// The name is judged before the version, so a dialog with both wrong reports the name first. Only
// a selected id found in `versions` lets the install go on; a list that is not an array ends in
// "version_not_found".
std::optional<std::string> modrinth_install_refusal(const std::string& name, const std::vector<Version>& catalogue,
                                                    const json& versions, const std::string& selected_version) {
    const std::string clean = trimmed(name);
    if (clean.empty()) return "fill_all_fields";
    if (name_taken(clean, catalogue)) return "version_exists";
    if (versions.is_array())
        for (const auto& version : versions)
            if (!selected_version.empty() && text_member(version, "id") == selected_version) return std::nullopt;
    return "version_not_found";
}

std::optional<std::string> curseforge_import_refusal(const std::string& name, const std::vector<Version>& catalogue,
                                                     const std::string& source_path) {
    const std::string clean = trimmed(name);
    if (clean.empty()) return "fill_all_fields";
    if (name_taken(clean, catalogue)) return "version_exists";
    if (source_path.empty()) return "curseforge_source_missing";
    return std::nullopt;
}

// `version` receives the id of the chosen pack version, not its readable version number, while
// `id` holds the project. The image member is left out entirely when there is no icon.
Version modrinth_pack_record(const std::string& name, const json& version, const std::string& icon_url) {
    const std::string clean = trimmed(name);
    json data = {{"id", text_member(version, "project_id")},
                 {"name", clean},
                 {"version", text_member(version, "id")},
                 {"client", "modrinth"}};
    if (!icon_url.empty()) data["image"] = icon_url;
    return Version(clean, data);
}

// Unlike in the Modrinth records, `version` here is the Minecraft version named by the manifest;
// the pack itself is found through the source path and kind in the options.
Version curseforge_pack_record(const std::string& name, const json& manifest, const std::string& source_path,
                               const std::string& source_kind) {
    const std::string clean = trimmed(name);
    json data = {{"name", clean},
                 {"version", trimmed(text_member(member_or_null(manifest, "minecraft"), "version"))},
                 {"client", "curseforge"},
                 {"options", {{"curseforge_source_path", source_path}, {"curseforge_source_type", source_kind}}}};
    return Version(clean, data);
}

// Shares the "modrinth" client with modrinth_pack_record but sets no project `id`; the pack is
// reached through the file option.
Version local_mrpack_record(const std::string& name, const std::string& pack_version_id, const std::string& file) {
    const std::string clean = trimmed(name);
    return Version(clean, {{"name", clean},
                           {"version", pack_version_id},
                           {"client", "modrinth"},
                           {"options", {{ModrinthLoader::LOCAL_PACK_OPTION, file}}}});
}

}  // namespace quelt
