#pragma once
// What the three tabs of the mods manager share: the version record, its folders, the loader
// key and game version Modrinth is asked with, and the installed mods as last listed.
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue/version.h"
#include "engine/mods/mod_folders.h"
#include "engine/mods/mod_list.h"

namespace quelt {

struct ModsState {
    Version record;
    ModFolders folders;
    std::optional<std::string> loader_key;
    std::optional<std::string> game_version;
    std::vector<ModEntry> mods;
};

}  // namespace quelt
