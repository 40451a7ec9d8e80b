#include "engine/mods/mod_files.h"

#include "base/fs/copy_into_place.h"
#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

stdfs::path toggle_disabled_name(const stdfs::path& current, bool enabled) {
    const std::string name = current.filename().string();
    stdfs::path target;
    if (enabled) {
        target = current.parent_path() / (name + DISABLED_SUFFIX);
    } else {
        if (!has_file_suffix(name, DISABLED_SUFFIX)) throw std::runtime_error(name + " is not a disabled file");
        target = current.parent_path() / name.substr(0, name.size() - std::string(DISABLED_SUFFIX).size());
    }
    std::error_code ec;
    if (stdfs::exists(stdfs::symlink_status(target, ec)))
        throw std::runtime_error("A file named " + target.filename().string() + " already exists");
    if (!stdfs::exists(stdfs::symlink_status(current, ec)))
        throw std::runtime_error(name + " is no longer there");
    stdfs::rename(current, target);
    return target;
}

void delete_mod(const ModEntry& entry) {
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

void restore_backup(const stdfs::path& mods_dir, const ModEntry& entry) {
    const auto backup = backup_file(mods_dir, entry.filename);
    std::error_code ec;
    if (!stdfs::is_regular_file(backup, ec)) throw BackupMissing("No backup of " + entry.filename);
    fs::copy_into_place(backup, entry.path);
}

}  // namespace quelt
