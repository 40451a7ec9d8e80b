/*
 * Turns mod entries into JSON records, joining the metadata the entries already hold with facts
 * read anew from each jar: its SHA-1 and its loaders. mod_listing asks metadata_loaders about each
 * entry, which goes by the names of the archive's members and opens just one text, mods.toml, to
 * tell NeoForge from Forge by its dependencies. A jar that cannot be read still gets its record,
 * with a null or an empty list where the facts would be.
 */
#include "engine/mods/mod_listing.h"

#include <toml++/toml.h>

#include <algorithm>
#include <set>

#include "base/crypto/digest.h"
#include "engine/mods/mod_metadata.h"
#include "engine/packs/archive_member.h"

namespace quelt {

namespace {

constexpr std::uint64_t MAX_TOML_BYTES = 1024 * 1024;

json text_or_null(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

// Expects a table from mod id to an array of tables, so `[[dependencies.examplemod]]` with `modId
// = "neoforge"` gives true. Other shapes are passed over rather than treated as errors.
bool names_neoforge(const toml::node& dependencies) {
    const toml::table* per_mod = dependencies.as_table();
    if (per_mod == nullptr) return false;
    for (const auto& [mod, list] : *per_mod) {
        const toml::array* entries = list.as_array();
        if (entries == nullptr) continue;
        for (const auto& entry : *entries) {
            const toml::table* table = entry.as_table();
            if (table != nullptr && (*table)["modId"].value<std::string>() == std::optional<std::string>("neoforge"))
                return true;
        }
    }
    return false;
}

}  // namespace

bool mods_toml_names_neoforge(std::string_view text) {
    try {
        const toml::table doc = toml::parse(text);
        const toml::node* dependencies = doc.get("dependencies");
        return dependencies != nullptr && names_neoforge(*dependencies);
    } catch (const toml::parse_error&) {
        return false;
    }
}

std::vector<std::string> metadata_loaders(const std::filesystem::path& jar) {
    // The set both sorts the answer and drops repeats: a jar with mcmod.info and a Forge mods.toml
    // lists "forge" once.
    std::set<std::string> loaders;
    try {
        const auto names = packs::archive_member_names(jar);
        auto has = [&names](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        if (has(FABRIC_MOD_JSON)) loaders.insert("fabric");
        if (has(QUILT_MOD_JSON)) loaders.insert("quilt");
        if (has(NEOFORGE_MODS_TOML)) loaders.insert("neoforge");
        if (has(MCMOD_INFO)) loaders.insert("forge");
        if (has(FORGE_MODS_TOML)) {
            bool neoforge = false;
            // Caught here and not by the outer handler, so a mods.toml that cannot be read, such
            // as one over MAX_TOML_BYTES, still counts as "forge".
            try {
                neoforge = mods_toml_names_neoforge(packs::read_archive_member(jar, FORGE_MODS_TOML, MAX_TOML_BYTES));
            } catch (const std::exception&) {
            }
            loaders.insert(neoforge ? "neoforge" : "forge");
        }
    } catch (const std::exception&) {
        // Not an archive, or a damaged one: it carries no metadata a loader would read.
    }
    return {loaders.begin(), loaders.end()};
}

json mod_listing(const std::vector<ModEntry>& mods) {
    json listing = json::array();
    for (const auto& mod : mods) {
        json sha1 = nullptr;
        try {
            sha1 = crypto::sha1_file_hex(mod.path.string());
        } catch (const std::exception&) {
        }
        listing.push_back({{"file", mod.path.filename().string()},
                           {"enabled", mod.enabled},
                           {"id", text_or_null(mod.meta.id)},
                           {"name", text_or_null(mod.meta.name)},
                           {"version", text_or_null(mod.meta.version)},
                           {"loaders", metadata_loaders(mod.path)},
                           {"sha1", sha1}});
    }
    return listing;
}

}  // namespace quelt
