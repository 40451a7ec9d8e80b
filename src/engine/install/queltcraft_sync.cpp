// The pack server's synchronisation of an installed pack: its loader and options, then its mods
// folder made to hold exactly the server's mods. Whole or refused: new mods are fetched into a
// staging folder and checked first; only when every listed mod is there does anything in the mods
// folder change, and only then is the record saved.
#include <algorithm>
#include <set>

#include "base/fs/confined_path.h"
#include "base/log/logger.h"
#include "engine/catalogue/version.h"
#include "engine/context/run_context.h"
#include "engine/install/pack_folder.h"
#include "engine/install/queltcraft_loader.h"
#include "engine/services/async_downloader.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// Where new mods wait, beside the mods folder (same disk, so moving them in is a rename) and
// outside it (so the game never loads half a synchronisation).
constexpr const char* STAGING_FOLDER = ".queltlauncher-sync";

std::optional<std::string> text_or_none(const json& object, const char* key) {
    std::string value = text_member(object, key);
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

// Where a file record lands below the version's folder, as a relative "/" path.
std::string record_relative_path(const json& record, const std::string& name) {
    std::string path = text_member(record, "path");
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    std::string folder = path;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const auto cut = folder.rfind('/');
    const std::string last = cut == std::string::npos ? folder : folder.substr(cut + 1);
    if (last == name) return folder;
    return folder.empty() ? name : folder + "/" + name;
}

std::string joined(const std::vector<std::string>& lines, size_t at_most) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < at_most; ++i) text += (i ? "; " : "") + lines[i];
    if (lines.size() > at_most) text += "; ...";
    return text;
}

void remove_outdated(const stdfs::path& mods, const std::set<std::string>& names) {
    for (const auto& entry : stdfs::directory_iterator(mods)) {
        std::error_code ec;
        if (stdfs::is_directory(entry.symlink_status(ec))) continue;
        const std::string mod_name = entry.path().filename().string();
        if (names.count(mod_name)) continue;
        stdfs::remove(entry.path(), ec);
        if (ec) Logger::error("Could not remove mod " + mod_name + ": " + ec.message());
        else Logger::info("Removed outdated mod: " + mod_name);
    }
}

}  // namespace

void QueltCraftLoader::sync_update(Version& record) {
    const std::string pack_id = record.id;
    const Version before = record;
    within_install_session([&] {
        try {
            if (run_) run_->alert().show_alert(trans("syncing_files_check"));
            const json pack = api_.get_versions(pack_id);
            if (!pack.is_object() || !pack.contains("client") || !pack["client"].is_object()) {
                Logger::error("Could not retrieve version info for " + pack_id);
                return;
            }
            const json& client = pack["client"];
            const std::string game_version = text_member(client, "version");
            const std::string loader = text_member(client, "loader");
            const std::string loader_version = text_member(client, "loader_version");

            const bool changed = record.version.value_or("") != game_version ||
                                 record.loader_version.value_or("") != loader_version || record.loader.value_or("") != loader;
            if (changed) {
                std::string launch_version = game_version;
                std::optional<std::string> installed_version;
                try {
                    if (loader == "minecraft") {
                        // A plain-game pack has no mod loader to install; its launch version is the game.
                        _install_minecraft_if_needed(game_version);
                    } else {
                        auto [launch, actual] = _install_mod_loader(
                            game_version, loader, loader_version.empty() ? std::nullopt : std::optional<std::string>(loader_version));
                        launch_version = launch;
                        installed_version = actual;
                    }
                } catch (const std::exception& e) {
                    Logger::error(std::string("Failed to install mod loader: ") + e.what());
                    return;
                }
                record.client = get_name();
                record.loader = launch_version;
                record.loader_version = installed_version;
                record.version = game_version;
            } else {
                if (!loader.empty()) record.loader = loader;
                if (!loader_version.empty()) record.loader_version = loader_version;
                if (!game_version.empty()) record.version = game_version;
            }
            record.image = text_or_none(client, "image");
            record.force_update = flag_member(client, "force_update");

            json options = record.options.is_object() ? record.options : json::object();
            if (client.contains("options") && client["options"].is_object()) {
                for (const auto& item : client["options"].items()) {
                    const std::string key = item.key();
                    const json value = item.value();
                    if (key == "server") {
                        // A server the user chose for this version is never replaced.
                        const bool given = !value.is_null() && !(value.is_object() && value.empty()) &&
                                           !(value.is_string() && value.get<std::string>().empty());
                        if (given && !options.contains("server")) options["server"] = value;
                        continue;
                    }
                    options[key] = value;
                }
            }
            record.options = options;
            apply_jvm_arguments(record, client);
            const auto java = get_version_java_path(game_version);
            record.options["executablePath"] = java ? json(*java) : json(nullptr);

            // The new loader and options belong with the new mods: the record changes only when
            // the mods folder did.
            if (sync_mods(record, pack_id)) record.save();
            else record = before;
        } catch (const PackSyncError&) {
            record = before;
            throw;
        } catch (const std::exception& e) {
            // A launch goes on with the version as it was; the next launch tries again.
            record = before;
            Logger::error("Synchronisation of " + pack_id + " failed: " + e.what());
        }
    });
}

bool QueltCraftLoader::sync_mods(const Version& record, const std::string& pack_id) {
    stdfs::path version_dir = record.path && !record.path->empty() ? stdfs::path(*record.path) : get_game_path(record.version_id);
    if (version_dir.is_relative()) version_dir = minecraft_dir_ / version_dir;
    const stdfs::path mods = version_dir / "mods";
    const stdfs::path staging = version_dir / STAGING_FOLDER;
    // The sync deletes files it does not know: through a link to another folder (a shared mods
    // folder, a home directory) it would delete the user's own files.
    if (!fs::resolves_inside(version_dir, mods) || !fs::resolves_inside(version_dir, staging)) {
        Logger::warning("Not synchronising mods of " + pack_id + ": " + mods.string() +
                        " leads outside the version's folder");
        return false;
    }
    stdfs::create_directories(mods);

    const auto files = api_.get_version_files(pack_id);
    if (!files) {
        Logger::error("API mods for version " + pack_id + " could not be retrieved");
        return false;
    }
    std::vector<json> kept;
    std::set<std::string> names;
    for (const auto& file : *files) {
        if (!text_member(file, "path").starts_with("/mods/")) continue;
        kept.push_back(file);
        if (!text_member(file, "name").empty()) names.insert(text_member(file, "name"));
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const json& a, const json& b) { return text_member(a, "name") < text_member(b, "name"); });

    // What is present is checked by size and, when the record gives one, by SHA-1: a jar damaged
    // in place keeps its size. Digests of unchanged files come from the cache.
    AsyncDownloader downloader(SYNC_WORKERS);
    auto& digests = pack_digests(minecraft_dir_);
    downloader.digests = &digests;
    std::vector<DownloadTask> tasks;
    std::vector<std::string> unfetchable;
    std::set<stdfs::path> destinations;
    size_t eligible = 0;
    for (const auto& file : kept) {
        const std::string name = text_member(file, "name");
        if (name.empty()) continue;
        const std::string url = text_member(file, "download_url");
        if (!url.empty()) ++eligible;
        const std::string relative = record_relative_path(file, name);
        const auto destination = fs::confined_path(version_dir, relative);
        if (!destination || !fs::resolves_inside(version_dir, *destination)) {
            Logger::warning("Mod outside the version directory: " + relative);
            unfetchable.push_back(name + ": leads outside the version's folder");
            continue;
        }
        if (!destinations.insert(*destination).second) continue;
        DownloadTask task(url, *destination, file_record_size(file), file_record_sha1(file), name, file, true);
        if (downloader._should_skip(task, true)) continue;
        if (url.empty()) {
            Logger::warning("No download_url for mod: " + name);
            unfetchable.push_back(name + ": no download address");
            continue;
        }
        tasks.push_back(std::move(task));
    }
    digests.save();
    if (!unfetchable.empty())
        throw PackSyncError("Cannot synchronise " + pack_id + ": " + joined(unfetchable, 3), ErrorKind::bad_data);

    auto complete = [&] {
        const std::string done = trans("syncing_files_complete", {{"version", record.name}});
        if (run_) {
            run_->alert().show_alert(done);
            run_->progressbar().installation_complete(done);
        }
    };
    if (tasks.empty()) {
        remove_outdated(mods, names);
        if (eligible == 0) Logger::warning("No download tasks created!");
        else Logger::info("All mods already present for version " + pack_id);
        complete();
        return true;
    }

    if (run_) run_->alert().show_alert(trans("syncing_files"));
    Logger::info("Preparing to download " + std::to_string(tasks.size()) + " mods");
    Logger::info("Starting parallel download of " + std::to_string(tasks.size()) + " mods");
    std::error_code ec;
    stdfs::remove_all(staging, ec);  // left by a run that was stopped; only ever ours
    std::vector<stdfs::path> final_places;
    for (size_t i = 0; i < tasks.size(); ++i) {
        final_places.push_back(tasks[i].destination);
        tasks[i].destination = staging / std::to_string(i) / tasks[i].destination.filename();
    }
    const auto summary = downloader.download_files(
        tasks,
        [&](size_t done, size_t total, const std::string& message) {
            update_progress(message, static_cast<double>(done), static_cast<double>(total));
        },
        false);
    Logger::info("Download results: " + std::to_string(summary.success) + " success, " + std::to_string(summary.failed) +
                 " failed, " + std::to_string(summary.skipped) + " skipped");
    for (size_t i = 0; i < summary.errors.size() && i < 5; ++i) Logger::error("Download error: " + summary.errors[i]);
    if (summary.failed > 0) {
        stdfs::remove_all(staging, ec);
        throw PackSyncError("Could not fetch " + std::to_string(summary.failed) + " of the mods of " + pack_id + ": " +
                                joined(summary.errors, 3),
                            summary.failure_kind.value_or(ErrorKind::bad_data));
    }
    try {
        for (size_t i = 0; i < tasks.size(); ++i) {
            stdfs::create_directories(final_places[i].parent_path());
            stdfs::rename(tasks[i].destination, final_places[i]);
        }
    } catch (const stdfs::filesystem_error& error) {
        stdfs::remove_all(staging, ec);
        throw PackSyncError("Could not put the mods of " + pack_id + " in place: " + error.what(), ErrorKind::local_io);
    }
    stdfs::remove_all(staging, ec);
    remove_outdated(mods, names);
    complete();
    Logger::info("Mods synchronization complete for version: " + pack_id);
    return true;
}

}  // namespace quelt
