#pragma once
// What the mods manager does to files: enabling and disabling by renaming, deleting, and the
// one backup per mod kept in "mods/.backups". Every operation throws std::runtime_error (or a
// filesystem_error) with a message for the user, and leaves the folder as it was on failure.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/mods/mod_list.h"

namespace quelt {

class BackupMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Moves `current` to its name with ".disabled" added (enabled) or removed (disabled) and answers
// the new path. Never replaces a file: a taken target name fails and nothing moves.
std::filesystem::path toggle_disabled_name(const std::filesystem::path& current, bool enabled);

void delete_mod(const ModEntry& entry);

// "mods/.backups/<filename>.backup".
std::filesystem::path backup_file(const std::filesystem::path& mods_dir, const std::string& filename);
// Creates the backup folder when missing, then tells whether the mod has a backup.
bool has_backup(const std::filesystem::path& mods_dir, const std::string& filename);
// Replaces the mod's backup with a copy of its file, keeping the file's times.
void make_backup(const std::filesystem::path& mods_dir, const ModEntry& entry);
// Puts the backup in place of the mod's current file (so a disabled mod stays disabled); the
// backup stays. A backup that an update carried over to a new file name goes back under the
// name it had (and the backup with it). Throws BackupMissing when there is none.
void restore_backup(const std::filesystem::path& mods_dir, const ModEntry& entry);
// After an update gave the mod the file name `now`: its backup (of the file named `before`)
// follows it, remembering `before` for the restore.
void carry_backup(const std::filesystem::path& mods_dir, const std::string& before, const std::string& now);
// A name an update may give a mod: a plain ".jar" file name, nothing of a path.
bool plain_jar_name(const std::string& name);

}  // namespace quelt
