#pragma once
// Checking installed mods for newer Modrinth versions, and updating them: the old file is kept as
// the mod's backup and replaced only by a complete file that matches Modrinth's SHA-1.
// All block on the network; run them on a worker.
#include <filesystem>
#include <functional>
#include <optional>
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

// Backs the mod up, then fetches `latest`'s file and answers where the mod now lies: under the
// new version's own file name (so the name tells the version), or under its old name when the
// new one is no plain jar name or is taken already. The backup follows the mod. On any failure
// the mod's file is as it was.
std::filesystem::path update_mod(const std::filesystem::path& mods_dir, const ModEntry& entry, const json& latest);

struct ModUpdateResult {
    ModEntry entry;                    // as it was before
    std::string to_version;            // the version number it was updated to
    std::filesystem::path now;         // where it lies after (its old path on failure)
    std::optional<std::string> error;  // why it was left as it was
    ModUpdateError::Kind kind = ModUpdateError::Kind::Download;
};

// Updates every entry that has an update in `updates`, one after another; one that fails is left
// whole and the others go on. `on_each` hears each result as it comes, with the count done.
std::vector<ModUpdateResult> update_mods(const std::filesystem::path& mods_dir, const std::vector<ModEntry>& entries,
                                         const std::vector<ModUpdate>& updates,
                                         const std::function<void(const ModUpdateResult&, size_t done, size_t total)>& on_each = {});

}  // namespace quelt
