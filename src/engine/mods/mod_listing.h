#pragma once
// The installed mods of a version as scripts read them: one record per file on disk with its
// metadata, the loaders its metadata files are written for and its SHA-1.
// Usage: `auto listing = mod_listing(scan_mods(folders.mods));`.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/json_text.h"
#include "engine/mods/mod_list.h"

namespace quelt {

// The loaders whose metadata the jar carries, sorted: "fabric.mod.json" -> fabric,
// "quilt.mod.json" -> quilt, "META-INF/neoforge.mods.toml" -> neoforge, "META-INF/mods.toml" ->
// forge (neoforge when the file names that loader as a dependency), "mcmod.info" -> forge.
// Empty for a file that is not an archive or carries none of them. Never throws.
std::vector<std::string> metadata_loaders(const std::filesystem::path& jar);

// Whether a "META-INF/mods.toml" text is written for NeoForge rather than Forge.
bool mods_toml_names_neoforge(std::string_view text);

// One object per mod: `file` (the name on disk), `enabled`, `id`, `name`, `version` (null when
// the metadata has none), `loaders` and `sha1` (null when the file cannot be read).
json mod_listing(const std::vector<ModEntry>& mods);

}  // namespace quelt
