/*
 * Changes mods on disk by renaming, copying and removing, and keeps each backup's link to the file
 * name it came from. After an update renames a mod, carry_backup moves the backup to the new name
 * and notes the old one in a ".from" file beside it. restore_backup reads that note back to decide
 * between the current path and the old name. Destructive steps come after the checks and copies
 * that may throw.
 */
#include "engine/mods/mod_files.h"

#include <optional>

#include "base/fs/atomic_file.h"
#include "base/fs/copy_into_place.h"
#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

// `enabled` is the state before the call, so true adds the suffix: "a.jar" becomes
// "a.jar.disabled", and false turns it back.
stdfs::path toggle_disabled_name(const stdfs::path& current, bool enabled) {
    const std::string name = current.filename().string();
    stdfs::path target;
    if (enabled) {
        target = current.parent_path() / (name + DISABLED_SUFFIX);
    } else {
        if (!has_file_suffix(name, DISABLED_SUFFIX)) throw std::runtime_error(name + " is not a disabled file");
        target = current.parent_path() / name.substr(0, name.size() - std::string(DISABLED_SUFFIX).size());
    }
    // Checked first because a rename would silently replace an existing file. symlink_status does
    // not follow links, so even a dangling link counts as a taken name.
    std::error_code ec;
    if (stdfs::exists(stdfs::symlink_status(target, ec)))
        throw std::runtime_error("A file named " + target.filename().string() + " already exists");
    if (!stdfs::exists(stdfs::symlink_status(current, ec)))
        throw std::runtime_error(name + " is no longer there");
    stdfs::rename(current, target);
    return target;
}

void delete_mod(const ModEntry& entry) {
    // remove answers false when the file did not exist; other failures throw by themselves.
    if (!stdfs::remove(entry.path)) throw std::runtime_error(entry.path.filename().string() + " is no longer there");
}

stdfs::path backup_file(const stdfs::path& mods_dir, const std::string& filename) {
    return mods_dir / ".backups" / (filename + ".backup");
}

bool has_backup(const stdfs::path& mods_dir, const std::string& filename) {
    std::error_code ec;
    stdfs::create_directories(mods_dir / ".backups", ec);
    return stdfs::is_regular_file(backup_file(mods_dir, filename), ec);
}

void make_backup(const stdfs::path& mods_dir, const ModEntry& entry) {
    fs::copy_into_place(entry.path, backup_file(mods_dir, entry.filename));
    Logger::info("Backup created for " + entry.filename);
}

namespace {

// "<backup>.from": the file name the backed-up mod had before an update renamed it.
stdfs::path origin_file(const stdfs::path& backup) { return stdfs::path(backup.string() + ".from"); }

std::optional<std::string> backup_origin(const stdfs::path& backup) {
    std::error_code ec;
    // A failed file_size answers the largest value, so a missing note ends here as "no origin",
    // just like one too long to be a file name.
    if (stdfs::file_size(origin_file(backup), ec) > 1024 || ec) return std::nullopt;
    const auto name = fs::read_file(origin_file(backup));
    // The name becomes part of a path in restore_backup, so anything but a plain jar name is
    // treated as no note at all.
    if (!name || !plain_jar_name(*name)) return std::nullopt;
    return name;
}

}  // namespace

bool plain_jar_name(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name.find_first_of("/\\:") == std::string::npos && name[0] != '.' &&
           name.find('\0') == std::string::npos && has_file_suffix(name, ".jar");
}

void carry_backup(const stdfs::path& mods_dir, const std::string& before, const std::string& now) {
    const auto from = backup_file(mods_dir, before);
    const auto to = backup_file(mods_dir, now);
    std::error_code ec;
    if (!stdfs::is_regular_file(from, ec)) return;
    stdfs::rename(from, to);
    // The note of an earlier rename goes away: after a.jar, b.jar, c.jar the backup of c.jar
    // remembers only b.jar.
    stdfs::remove(origin_file(from), ec);
    fs::write_file_atomic(origin_file(to), before);
}

void restore_backup(const stdfs::path& mods_dir, const ModEntry& entry) {
    const auto backup = backup_file(mods_dir, entry.filename);
    std::error_code ec;
    if (!stdfs::is_regular_file(backup, ec)) throw BackupMissing("No backup of " + entry.filename);
    const auto origin = backup_origin(backup);
    // The old name takes the mod's present state: a disabled b.jar that came from a.jar goes back
    // to "a.jar.disabled".
    const auto back = origin ? mods_dir / (*origin + (entry.enabled ? "" : DISABLED_SUFFIX)) : entry.path;
    // The old name may be taken again meanwhile (the player put the old file back by hand):
    // then the backup goes onto the current file, as for a mod that was never renamed.
    if (!origin || *origin == entry.filename || stdfs::exists(stdfs::symlink_status(back, ec))) {
        fs::copy_into_place(backup, entry.path);
        return;
    }
    // The copy comes before the removal, so a failed copy throws while the current file is still
    // there.
    fs::copy_into_place(backup, back);
    stdfs::remove(entry.path, ec);
    // carry_backup also writes a note naming the file just removed. The mod has its original name
    // again, so the next line drops that note and later restores go straight onto the file.
    carry_backup(mods_dir, entry.filename, *origin);
    stdfs::remove(origin_file(backup_file(mods_dir, *origin)), ec);
}

}  // namespace quelt
