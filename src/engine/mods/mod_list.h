#pragma once
// The installed mods of one version: the files of its "mods" folder ("x.jar" enabled,
// "x.jar.disabled" disabled) with their metadata, in display order, and the texts their cards
// show. Usage: `auto mods = scan_mods(folders.mods);`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "base/text_lookup.h"
#include "engine/mods/metadata_cache.h"

namespace quelt {

struct ModEntry {
    std::string filename;          // without ".disabled"
    std::filesystem::path path;    // the file as it lies (with ".disabled" when disabled)
    std::uintmax_t size = 0;
    bool enabled = true;
    ModMetadata meta;
    bool update_available = false;
    json latest_version;  // the Modrinth version offered as the update

    // The metadata's name when not empty, else the file name (cards).
    std::string display_name() const;
    // The metadata's name whenever a metadata file was found, else the file name (messages).
    std::string alert_name() const;
};

// The mods of `mods_dir` sorted by name (or file name) in lower case. A disabled copy of an
// enabled mod is not listed. No folder: no mods. Sub-folders are not looked into.
std::vector<ModEntry> scan_mods(const std::filesystem::path& mods_dir,
                                ModMetadataCache& cache = ModMetadataCache::shared());

inline constexpr const char* DISABLED_SUFFIX = ".disabled";

// Whether `name` ends with `suffix` by the system's file name rules (case-blind on Windows).
bool has_file_suffix(const std::string& name, const std::string& suffix);

// "512 B", "51.0 KB", "1.5 MB": bytes, KiB or MiB, the two last with one decimal.
std::string size_text(std::uintmax_t bytes, const TextLookup& texts);
// The first `limit` characters (not bytes) of `text`, with "..." when it was longer.
std::string shorten(const std::string& text, std::size_t limit);

}  // namespace quelt
