#include "engine/install/modrinth_loader.h"

#include <set>
#include <stdexcept>

#include "engine/services/modrinth_api.h"
#include "engine/services/async_downloader.h"
#include "base/fs/confined_path.h"
#include "base/http/download_file.h"
#include "engine/install/download_failures.h"
#include "engine/install/launcher.h"
#include "engine/install/pack_folder.h"
#include "engine/install/pack_overrides.h"
#include "engine/packs/mrpack_index.h"
#include "engine/catalogue/version.h"
#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// The version's ".mrpack" file entry, or null.
const json* find_mrpack(const json& version) {
    if (!version["files"].is_array()) return nullptr;
    for (const auto& file : version["files"]) {
        if (!file.is_object() || !file.contains("filename") || !file["filename"].is_string()) continue;
        if (file["filename"].get<std::string>().ends_with(".mrpack") && file.contains("url") && file["url"].is_string())
            return &file;
    }
    return nullptr;
}

std::optional<std::string> archive_hash(const json& file, const char* algorithm) {
    if (!file.contains("hashes") || !file["hashes"].is_object()) return std::nullopt;
    const json& value = file["hashes"].value(algorithm, json());
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

// Always fetched afresh: a file left by a stopped attempt may be a different pack version.
void fetch_archive(const json& file, const stdfs::path& archive) {
    try {
        http::download_to_file(file["url"].get<std::string>(), archive,
                               {.expected_sha1 = archive_hash(file, "sha1"),
                                .expected_sha512 = archive_hash(file, "sha512"),
                                .max_attempts = 1});
    } catch (const http::DownloadError& error) {
        throw KindedError("Could not download the modpack archive: " + error.cause(), error.kind());
    }
}

// The downloads for the index's files a client uses. Every one of them must end up in place (a
// pack missing a mod may not start), so a file that cannot be fetched at all fails the install
// here, before anything is written.
std::vector<DownloadTask> plan_pack_files(const packs::MrpackIndex& index, const stdfs::path& game_dir) {
    if (index.files.empty()) return {};
    std::vector<DownloadTask> tasks;
    std::set<stdfs::path> destinations;
    DownloadFilesSummary unfetchable;
    auto refuse = [&](const packs::MrpackFile& file, const std::string& why) {
        ++unfetchable.failed;
        unfetchable.errors.push_back(file.path + ": " + why);
    };
    for (const auto& file : index.files) {
        if (!file.installs_on_client()) {
            Logger::info("Skipping server-only modpack file: " + file.path);
            continue;
        }
        if (file.downloads.empty()) {
            refuse(file, "no download address");
            continue;
        }
        const auto destination = fs::confined_path(game_dir, file.path);
        if (!destination || !fs::resolves_inside(game_dir, *destination)) {
            refuse(file, "leads outside the game directory");
            continue;
        }
        if (!destinations.insert(*destination).second) {
            Logger::warning("Skipping modpack file listed twice: " + file.path);
            continue;
        }
        tasks.emplace_back(file.downloads.front(), *destination, file.file_size, file.sha1(), file.path);
    }
    require_all_downloaded(unfetchable);
    return tasks;
}

void download_pack_files(const BaseLoader& loader, size_t listed, std::vector<DownloadTask>& tasks) {
    if (listed == 0) {
        Logger::info("No files to download");
        return;
    }
    Logger::info("Preparing to download " + std::to_string(listed) + " modpack files");
    if (tasks.empty()) {
        Logger::info("No files need to be downloaded");
        return;
    }
    Logger::info("Starting parallel download of " + std::to_string(tasks.size()) + " files");
    AsyncDownloader downloader(ModrinthLoader::FILE_WORKERS);
    // Every entry names its SHA-1: a present file is kept only when it has it, not for its size.
    auto& digests = pack_digests(loader.minecraft_dir());
    downloader.digests = &digests;
    const auto summary = downloader.download_files(
        tasks,
        [&](size_t done, size_t total, const std::string& message) {
            loader.update_progress(message, static_cast<double>(done), static_cast<double>(total));
        },
        true, true);
    digests.save();
    Logger::info("Downloaded " + std::to_string(summary.success) + " files, skipped " + std::to_string(summary.skipped) +
                 " existing files, " + std::to_string(summary.failed) + " failed");
    for (size_t i = 0; i < summary.errors.size() && i < 5; ++i) Logger::error("Download error: " + summary.errors[i]);
    require_all_downloaded(summary);
}

// The pack version the record names (project id in `id`, version id in `version`), fetched into
// the game folder.
stdfs::path fetch_pack(const Version& record, const stdfs::path& game_dir) {
    const std::string project_id = record.id;
    const std::string version_id = record.version.value_or("");
    const std::string which = project_id + " / " + version_id;

    const json version = ModrinthAPI::get_version(project_id, version_id);
    if (!version.is_object() || version.empty() || !version.contains("files"))
        throw std::runtime_error("Could not retrieve Modrinth data for " + which);
    const json* pack_file = find_mrpack(version);
    if (!pack_file) throw std::runtime_error("No .mrpack file found in Modrinth data for " + which);

    const auto archive = fs::confined_path(game_dir, version_id + ".mrpack");
    if (!archive || version_id.find('/') != std::string::npos)
        throw std::runtime_error("Unusable Modrinth version id: " + version_id);
    fetch_archive(*pack_file, *archive);
    return *archive;
}

}  // namespace

void ModrinthLoader::install(Version& record, const Completion& on_done, const std::optional<std::string>& java_path,
                             const std::optional<std::string>&) {
    within_install_session([&] {
        PackFolderGuard guard(stdfs::absolute(install_dir() / record.version_id));
        const stdfs::path game_dir = stdfs::absolute(get_game_path(record.version_id));
        // A pack file from disk is read where it lies and left there; one from Modrinth is
        // fetched into the game folder and is the install's own, even in a folder that was there
        // before: it goes whatever the outcome.
        const json local_file = record.options.value(LOCAL_PACK_OPTION, json());
        const std::optional<stdfs::path> archive =
            local_file.is_string() ? std::optional(stdfs::path(local_file.get<std::string>())) : fetch_pack(record, game_dir);
        struct ArchiveRemover {
            std::optional<stdfs::path> path;
            ~ArchiveRemover() {
                std::error_code ignored;
                if (path) stdfs::remove(*path, ignored);
            }
        } remove_archive{local_file.is_string() ? std::nullopt : archive};
        Logger::info("Installing modpack to " + game_dir.string());

        const auto index = packs::read_mrpack_index(*archive);
        auto tasks = plan_pack_files(index, game_dir);
        // The client layer goes on top, so a client's files win over the shared ones.
        copy_archive_overrides(*archive, "overrides/", game_dir);
        copy_archive_overrides(*archive, "client-overrides/", game_dir);
        download_pack_files(*this, index.files.size(), tasks);
        std::error_code ignored;
        if (!local_file.is_string()) stdfs::remove(*archive, ignored);

        std::string launch_version = index.minecraft;
        std::optional<std::string> installed_loader_version;
        std::string client = "Minecraft";
        const auto loader_key = index.loader_id ? packs::loader_key_for_index_loader(*index.loader_id) : std::nullopt;
        if (loader_key && !index.loader_version.empty()) {
            auto [launch, actual] = _install_mod_loader(index.minecraft, *loader_key, index.loader_version, java_path);
            launch_version = packs::build_launch_version(*index.loader_id, index.minecraft, actual);
            if (launch_version != launch)
                Logger::warning("The loader installed as " + launch + ", expected " + launch_version + "; using " + launch);
            launch_version = launch;
            installed_loader_version = actual;
            client = Launcher::get_loader(*loader_key)->get_name();
        } else {
            _install_minecraft_if_needed(index.minecraft);
        }
        Logger::info("Modpack installed with launch version: " + launch_version);

        record.path = game_dir.string();
        record.version = index.minecraft;
        record.loader = launch_version;
        record.loader_version = installed_loader_version;
        record.client = client;
        record.options.erase(LOCAL_PACK_OPTION);
        record.save();
        guard.keep();
        if (on_done) on_done();
    });
}

}  // namespace quelt
