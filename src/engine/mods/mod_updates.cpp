#include "engine/mods/mod_updates.h"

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
                break;
            }
        }
    }
    if (!found.empty()) Logger::info("Found updates for some mods");
    return found;
}

void update_mod(const stdfs::path& mods_dir, const ModEntry& entry, const json& latest) {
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
    try {
        http::download_to_file(file->url, entry.path,
                               {.expected_size = file->size, .expected_sha1 = file->sha1, .max_attempts = 1});
    } catch (const http::DownloadError& error) {
        throw ModUpdateError(ModUpdateError::Kind::Download, error.cause());
    }
}

}  // namespace quelt
