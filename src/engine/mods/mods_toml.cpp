// Forge and NeoForge metadata ("META-INF/mods.toml", "META-INF/neoforge.mods.toml"), read as the
// TOML documents they are: the mod is the first [[mods]] table, so the [[dependencies.x]] tables
// that follow it (with their own modId and version ranges) can never pass for the mod itself.
#include <toml++/toml.h>

#include <stdexcept>

#include "engine/mods/mod_metadata.h"

namespace quelt {

namespace {

constexpr std::string_view JAR_VERSION_PLACEHOLDER = "${file.jarVersion}";

std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string text_of(const toml::table& table, std::string_view key) {
    if (auto value = table[key].value<std::string>()) return *value;
    return {};
}

}  // namespace

ModMetadata parse_mods_toml(std::string_view text, const std::string& jar_version) {
    toml::table doc;
    try {
        doc = toml::parse(text);
    } catch (const toml::parse_error& error) {
        throw std::runtime_error(std::string("mods.toml is not valid TOML: ") + std::string(error.description()));
    }
    ModMetadata meta;
    meta.found = true;
    meta.source = FORGE_MODS_TOML;
    const toml::array* mods = doc["mods"].as_array();
    if (mods == nullptr || mods->empty() || !mods->front().is_table()) return meta;
    const toml::table& mod = *mods->front().as_table();
    meta.id = text_of(mod, "modId");
    meta.name = text_of(mod, "displayName");
    meta.version = text_of(mod, "version");
    meta.description = trim(text_of(mod, "description"));
    // The loader fills this placeholder from the jar's manifest when it loads the mod.
    if (meta.version.find(JAR_VERSION_PLACEHOLDER) != std::string::npos && !jar_version.empty())
        meta.version.replace(meta.version.find(JAR_VERSION_PLACEHOLDER), JAR_VERSION_PLACEHOLDER.size(), jar_version);
    return meta;
}

}  // namespace quelt
