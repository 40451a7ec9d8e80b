#pragma once
// Checking installed mods for newer Modrinth versions, and updating one: the old file is kept as
// the mod's backup and replaced only by a complete file that matches Modrinth's SHA-1.
// Both block on the network; run them on a worker.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "engine/mods/mod_list.h"

namespace quelt {

struct ModUpdate {
    std::filesystem::path path;  // of the entry it is for
    json latest;                 // the Modrinth version to update to
};

// For each enabled entry with a metadata id: the newest Modrinth version that fits the game
// version and loader, when its number differs from the mod's own version and its file is not
// the one installed already. A mod Modrinth does not know is passed over (logged).
std::vector<ModUpdate> find_mod_updates(const std::vector<ModEntry>& entries, const std::string& game_version,
                                        const std::string& loader);

class ModUpdateError : public std::runtime_error {
public:
    enum class Kind { Backup, NoFile, Download };
    ModUpdateError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Backs the mod up, then fetches `latest`'s file onto the mod's path (the name stays). On any
// failure the mod's file is as it was.
void update_mod(const std::filesystem::path& mods_dir, const ModEntry& entry, const json& latest);

}  // namespace quelt
