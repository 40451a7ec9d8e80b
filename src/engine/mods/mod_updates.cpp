/*
 * Finds Modrinth versions that differ from the installed mods and swaps in their files.
 * find_mod_updates pairs an entry's path with the version chosen for it; update_mods matches those
 * paths back to entries and hands each pair to update_mod, so the entries must still carry the
 * same paths. update_mod keeps a fixed order: backup, checks on the offered file, download, then
 * removal of the old file if the name changed. Its exceptions become results in update_mods, so
 * one failure does not stop the rest.
 */
#include "engine/mods/mod_updates.h"

#include <algorithm>

#include "base/crypto/digest.h"
#include "base/errors/error_kind.h"
#include "base/http/download_file.h"
#include "base/log/logger.h"
#include "engine/mods/mod_files.h"
#include "engine/services/modrinth_api.h"
#include "engine/services/modrinth_versions.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// False also means "cannot tell": without a SHA-1 from the service, or with a file that cannot be
// read, the version still counts as an update.
bool same_file(const ModEntry& entry, const VersionFile& file) {
    if (!file.sha1) return false;
    try {
        return crypto::sha1_file_hex(entry.path.string()) == *file.sha1;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::vector<ModUpdate> find_mod_updates(const std::vector<ModEntry>& entries, const std::string& game_version,
                                        const std::string& loader) {
    std::vector<ModUpdate> found;
    if (game_version.empty() || loader.empty()) return found;
    for (const auto& entry : entries) {
        if (!entry.enabled || entry.meta.id.empty()) continue;
        try {
            const json versions = ModrinthAPI::get_mod_versions(entry.meta.id, {game_version}, {loader});
            auto latest = first_fitting_version(versions, game_version, loader);
            if (!latest) continue;
            const std::string number = text_member(*latest, "version_number");
            // Numbers are only tested for being equal, not for which is higher; the choice of the
            // latest version is left to first_fitting_version. An empty number on either side
            // gives nothing to compare, so the mod is skipped.
            if (entry.meta.version.empty() || number.empty() || entry.meta.version == number) continue;
            // Version texts differ in form between authors ("1.2.3" and "mc1.20-1.2.3"); the
            // same file is not an update whatever its number says.
            if (auto file = pick_version_file(*latest); file && same_file(entry, *file)) continue;
            found.push_back({entry.path, *latest});
        } catch (const std::exception& error) {
            Logger::debug("Failed to check update for " + (entry.meta.name.empty() ? "unknown" : entry.meta.name) +
                          ": " + error.what());
            // The request was already tried again: the other mods would only wait out the same
            // pauses one by one (and press a rate-limited service harder).
            if (error_kind_of(error) == ErrorKind::transient) {
                Logger::warning(std::string("Stopped checking mod updates: ") + error.what());
                // Updates found before this point are still returned.
                break;
            }
        }
    }
    if (!found.empty()) Logger::info("Found updates for some mods");
    return found;
}

stdfs::path update_mod(const stdfs::path& mods_dir, const ModEntry& entry, const json& latest) {
    // Comes before anything that could touch the mod's file, so without a backup the update does
    // not start.
    try {
        make_backup(mods_dir, entry);
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to create backup: ") + error.what());
        throw ModUpdateError(ModUpdateError::Kind::Backup, error.what());
    }
    const auto file = pick_version_file(latest);
    if (!file) throw ModUpdateError(ModUpdateError::Kind::NoFile, "The new version has no file");
    if (!file->sha1)
        throw ModUpdateError(ModUpdateError::Kind::Download,
                             "Modrinth gave no SHA-1 for " + file->filename + ", so it cannot be checked");
    // The file name comes from the service: taken only as a plain jar name that no file (enabled
    // or disabled) has yet, else the mod keeps its name.
    stdfs::path target = entry.path;
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as a taken
    // name. Both forms are tested because the enabled and disabled file are the same mod. A
    // disabled entry offered "b-2.jar" lands at "b-2.jar.disabled", so updating does not enable
    // it.
    if (plain_jar_name(file->filename) && file->filename != entry.filename &&
        !stdfs::exists(stdfs::symlink_status(mods_dir / file->filename, ec)) &&
        !stdfs::exists(stdfs::symlink_status(mods_dir / (file->filename + DISABLED_SUFFIX), ec)))
        target = mods_dir / (file->filename + (entry.enabled ? "" : DISABLED_SUFFIX));
    try {
        http::download_to_file(file->url, target,
                               {.expected_size = file->size, .expected_sha1 = file->sha1, .max_attempts = 1});
    } catch (const http::DownloadError& error) {
        throw ModUpdateError(ModUpdateError::Kind::Download, error.cause());
    }
    if (target != entry.path) {
        // Reached only after the download has succeeded. A failed removal is just a warning, since
        // the new file is already in place. remove clears ec on success, so an error left by the
        // name checks above is not reported here.
        stdfs::remove(entry.path, ec);
        if (ec) Logger::warning("The old file of " + entry.filename + " stays beside its update: " + ec.message());
        carry_backup(mods_dir, entry.filename, file->filename);
    }
    return target;
}

std::vector<ModUpdateResult> update_mods(const stdfs::path& mods_dir, const std::vector<ModEntry>& entries,
                                         const std::vector<ModUpdate>& updates,
                                         const std::function<void(const ModUpdateResult&, size_t, size_t)>& on_each) {
    std::vector<ModUpdateResult> results;
    for (const auto& update : updates) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const ModEntry& e) { return e.path == update.path; });
        // An update without a matching entry gives no result and no on_each call, so with 3
        // updates and one unmatched the last call reports 2 of 3.
        if (entry == entries.end()) continue;
        // Starts out with the old path as `now`, which is what a failed update must report.
        ModUpdateResult result{*entry, text_member(update.latest, "version_number"), entry->path, std::nullopt};
        try {
            result.now = update_mod(mods_dir, *entry, update.latest);
        } catch (const ModUpdateError& error) {
            Logger::error(std::string("Failed to update mod: ") + error.what());
            result.error = error.what();
            result.kind = error.kind();
        } catch (const std::exception& error) {
            Logger::error(std::string("Failed to update mod: ") + error.what());
            result.error = error.what();
        }
        results.push_back(std::move(result));
        // Called after the push, so the count includes this result. The reference points into
        // results, which may move its elements when it grows, so on_each must not keep it.
        if (on_each) on_each(results.back(), results.size(), updates.size());
    }
    return results;
}

}  // namespace quelt
