#pragma once
// What a mod jar says about itself: id, name, version and description from the first metadata
// file it carries, and which mod loaders its metadata files are written for. Reading never
// throws: a broken file leaves the fields empty and is logged.
// Usage: `auto meta = read_mod_metadata(jar); if (meta.found) show(meta.name);`.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quelt {

struct ModMetadata {
    bool found = false;  // a metadata file was there; its fields may still be empty
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string source;              // the member the fields came from ("fabric.mod.json")
    std::set<std::string> loaders;   // loader keys the jar's metadata files are written for
};

// Members looked for at the archive's root, in this order of preference.
inline constexpr const char* FABRIC_MOD_JSON = "fabric.mod.json";
inline constexpr const char* QUILT_MOD_JSON = "quilt.mod.json";
inline constexpr const char* MCMOD_INFO = "mcmod.info";
inline constexpr const char* NEOFORGE_MODS_TOML = "META-INF/neoforge.mods.toml";
inline constexpr const char* FORGE_MODS_TOML = "META-INF/mods.toml";
inline constexpr const char* JAR_MANIFEST = "META-INF/MANIFEST.MF";

ModMetadata read_mod_metadata(const std::filesystem::path& jar);

// The parsers behind it, one per file kind; each throws std::runtime_error on text it cannot
// read. `jar_version` stands in for "${file.jarVersion}" in the TOML kinds.
ModMetadata parse_fabric_mod_json(std::string_view text);
ModMetadata parse_quilt_mod_json(std::string_view text);
ModMetadata parse_mcmod_info(std::string_view text);
ModMetadata parse_mods_toml(std::string_view text, const std::string& jar_version = {});

// "Implementation-Version" of a jar manifest (continuation lines joined), or empty.
std::string manifest_implementation_version(std::string_view manifest);

// Whether a mod whose metadata is `meta` can load under `loader_key`. Fabric mods also load on
// Quilt; "mods.toml" mods also on NeoForge (its early releases read that name). Unknown
// metadata, or no loader key, counts as fitting.
bool fits_loader(const ModMetadata& meta, const std::string& loader_key);

}  // namespace quelt
