/*
 * Installs a modpack described by a CurseForge manifest, read from a zip archive or from a
 * manifest file with its overrides folder beside it. install() takes the source path from the
 * record's options, sets up the game or mod loader, copies the overrides, downloads the listed
 * mods and only then fills and saves the record. For each listed file download_mod_files asks
 * resolve_file for a name, size and digest and turns them into a download task. Those answers are
 * cached by project and file id under meta_mutex_. A file whose metadata cannot be had is still
 * downloaded, under a name made from its ids.
 */
#include "base/text/text.h"
#include "engine/install/curseforge_loader.h"

#include <set>
#include <stdexcept>

#include "engine/services/async_downloader.h"
#include "base/endpoints.h"
#include "base/fs/confined_path.h"
#include "base/errors/retry.h"
#include "base/http/http_client.h"
#include "engine/install/download_failures.h"
#include "engine/install/launcher.h"
#include "engine/install/pack_folder.h"
#include "engine/install/pack_overrides.h"
#include "engine/catalogue/version.h"
#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// Replaces the first occurrence of each placeholder: "/{project_id}/{file_id}" with 12 and 34
// gives "/12/34". The template must hold both, as replace() throws std::out_of_range when find()
// comes back empty-handed.
std::string file_api_url(std::string path, std::int64_t project_id, std::int64_t file_id) {
    for (const auto& [name, value] : {std::pair<std::string, std::int64_t>{"{project_id}", project_id}, {"{file_id}", file_id}})
        path.replace(path.find(name), name.size(), std::to_string(value));
    // Trailing slashes of the configured site are dropped, so a path that begins with one does not
    // produce a double slash.
    std::string base = endpoints().curseforge_site;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

// The last component of a server-given file name, or empty when nothing usable is left.
std::string plain_file_name(const std::string& name) {
    // Both separators count on every platform: "a/b\c.jar" gives "c.jar". The caller joins the
    // result to the mods folder, so no folder part may be left in it.
    const auto cut = name.find_last_of("/\\");
    std::string last = trim_whitespace(cut == std::string::npos ? name : name.substr(cut + 1));
    if (last == "." || last == ".." || fs::unsafe_reason(last)) return "";
    return last;
}

// A value that is not a string is given as its JSON text, so a version written as the number 3
// becomes "3". Absent and null both give an empty text.
std::string text_or_empty(const json& manifest, const char* key) {
    if (!manifest.contains(key) || manifest[key].is_null()) return "";
    return manifest[key].is_string() ? manifest[key].get<std::string>() : manifest[key].dump();
}

// A pack without overrides is no error: each such case returns and the install goes on. For an
// archive the folder is read from inside the zip; otherwise source is the manifest file and the
// folder is looked for beside it.
void apply_overrides(const json& manifest, const packs::LoadedManifest& loaded, const stdfs::path& source,
                     const stdfs::path& game_dir) {
    const std::string folder = packs::overrides_folder(manifest);
    if (folder.empty()) return;
    if (loaded.source_kind == "zip") {
        if (copy_archive_overrides(source, folder + "/", game_dir) == 0)
            Logger::info("No overrides found in archive: " + folder + "/");
        return;
    }
    // The folder name comes from the manifest, so it is resolved against the manifest's own folder
    // and ignored when that gives no path.
    const auto root = fs::confined_path(source.parent_path(), folder);
    std::error_code ec;
    if (!root || !stdfs::is_directory(*root, ec)) {
        Logger::info("No local overrides directory found next to manifest.json");
        return;
    }
    Logger::info("Copying overrides from " + root->string());
    copy_folder_overrides(*root, game_dir);
}

}  // namespace

// Answers even when the service does not: failures are logged and the fallback is returned. The
// fallback is cached as well, so the same file is not asked for again while the cache holds it.
CurseForgeLoader::FileMeta CurseForgeLoader::resolve_file(std::int64_t project_id, std::int64_t file_id) {
    const auto key = std::make_pair(project_id, file_id);
    {
        // The lock covers only the look-up in the cache, so a slow request does not hold up other
        // threads.
        std::lock_guard lock(meta_mutex_);
        if (auto cached = meta_cache_.find(key); cached != meta_cache_.end()) return cached->second;
    }
    const std::string ids = std::to_string(project_id) + "/" + std::to_string(file_id);
    // For project 12 and file 34 the fallback is "12-34.jar" without size or digest; what the
    // answer provides replaces these one by one.
    FileMeta meta{std::to_string(project_id) + "-" + std::to_string(file_id) + ".jar", std::nullopt};
    try {
        static const RetryPolicy ONE_TRY{.attempts = 1};
        // After a transient failure the following files get a single attempt, so a long pack does
        // not sit through the full retries for each file. The first request that returns an
        // answer, whatever its status, restores them.
        const auto answer = with_retry(meta_service_down_ ? ONE_TRY : METADATA_RETRY, [&] {
            return http::get(file_api_url(FILE_META_URL_TEMPLATE, project_id, file_id),
                             {.headers = {{"User-Agent", META_USER_AGENT}},
                              .connect_timeout = META_TIMEOUT_SEC,
                              .idle_timeout = META_TIMEOUT_SEC});
        });
        meta_service_down_ = false;
        if (answer.status != 200) {
            Logger::warning("Failed to fetch CurseForge metadata for " + ids + ": " + std::to_string(answer.status));
        } else {
            const json body = answer.json_body();
            // An answer of another shape becomes an empty object, so the tests below simply find
            // nothing.
            const json data = body.is_object() && body.contains("data") && body["data"].is_object() ? body["data"] : json::object();
            if (data.contains("fileName") && data["fileName"].is_string()) {
                const std::string name = plain_file_name(data["fileName"].get<std::string>());
                if (!name.empty()) meta.file_name = name;
                else if (!trim_whitespace(data["fileName"].get<std::string>()).empty())
                    Logger::warning("Unusable CurseForge file name for " + ids + ": " + data["fileName"].get<std::string>());
            }
            // A length of zero or below leaves the size unset, instead of giving the downloader a
            // size no real file has.
            if (data.contains("fileLength") && data["fileLength"].is_number_integer() && data["fileLength"].get<std::int64_t>() > 0)
                meta.size = data["fileLength"].get<std::uint64_t>();
            // CurseForge lists its digests as {"value", "algo"}; algorithm 1 is SHA-1.
            const json& hashes = member_or_null(data, "hashes");
            for (const auto& hash : hashes.is_array() ? hashes : json::array()) {
                const std::string value = ascii_lower(trim_whitespace(text_member(hash, "value")));
                // The value was put in lower case first, so upper-case digests pass too. One of
                // the wrong length or with other characters is ignored.
                if (integer_member(hash, "algo") == 1 && value.size() == 40 &&
                    value.find_first_not_of("0123456789abcdef") == std::string::npos)
                    meta.sha1 = value;
            }
        }
    } catch (const http::HttpError& e) {
        // Only a transient error marks the service as down; an unreadable answer says nothing
        // about the next request.
        if (e.transient()) meta_service_down_ = true;
        if (e.category() == http::Category::Status)
            Logger::warning("Failed to fetch CurseForge metadata for " + ids + ": " + std::to_string(e.status()));
        else
            Logger::warning("Could not read CurseForge metadata for " + ids + ": " + e.what());
    } catch (const std::exception& e) {
        Logger::warning("Could not read CurseForge metadata for " + ids + ": " + e.what());
    }
    // The look-up runs unlocked, so two imports may resolve the same file; the first answer stays.
    std::lock_guard lock(meta_mutex_);
    return meta_cache_.emplace(key, meta).first->second;
}

// The caller's loader version is left unnamed and unused: the manifest decides which loader
// version the pack gets.
void CurseForgeLoader::install(Version& record, const Completion& on_done, const std::optional<std::string>& java_path,
                               const std::optional<std::string>&) {
    within_install_session([&] {
        // Made before get_game_path creates the folder and told to keep it only after the record
        // is saved, so a throw anywhere between leaves with the guard still armed.
        PackFolderGuard guard(stdfs::absolute(install_dir() / record.version_id));
        // value() throws on anything but an object, hence the test. A missing or non-string path
        // ends up as the empty text refused below.
        const json& source_value = record.options.is_object() ? record.options.value("curseforge_source_path", json()) : json();
        const std::string source_text = source_value.is_string() ? trim_whitespace(source_value.get<std::string>()) : "";
        if (source_text.empty()) throw std::runtime_error("CurseForge source file is missing");
        const stdfs::path source(source_text);
        const auto loaded = load_manifest(source);
        const json& manifest = loaded.manifest;

        const std::string mc_version = trim_whitespace(manifest["minecraft"]["version"].get<std::string>());
        const auto loader = packs::choose_mod_loader(manifest);
        if (loader.warning) Logger::warning(*loader.warning);
        const stdfs::path game_dir = stdfs::absolute(get_game_path(record.version_id));
        Logger::info("Installing CurseForge modpack '" + text_or_empty(manifest, "name") + "' (MC " + mc_version +
                     ", loader=" + loader.loader_key + ") from " + source_text);
        update_progress("Installing base loader for Minecraft " + mc_version, 0, 100);

        // These values stand for a pack without a mod loader: the launch version is then the game
        // version itself and there is no loader version.
        std::string launch_version = mc_version;
        std::optional<std::string> installed_loader_version;
        std::string client = "Minecraft";
        if (loader.loader_key == "minecraft") {
            _install_minecraft_if_needed(mc_version);
        } else {
            auto [launch, actual] = _install_mod_loader(mc_version, loader.loader_key, loader.requested_version, java_path);
            launch_version = launch;
            installed_loader_version = actual;
            client = Launcher::get_loader(loader.loader_key)->get_name();
        }

        // Overrides go in before the downloads, so a file they place in mods under a listed name
        // is judged by the downloader like any other file already present.
        apply_overrides(manifest, loaded, source, game_dir);

        // Comes before the record is touched: a throw here leaves it neither filled nor saved.
        require_all_downloaded(download_mod_files(manifest, game_dir));

        // Works on a copy and drops the source path and type, which concern this import only.
        // Installing the saved record again therefore needs a new source path.
        json options = record.options.is_object() ? record.options : json::object();
        options.erase("curseforge_source_path");
        options.erase("curseforge_source_type");
        options["curseforge_manifest_name"] = text_or_empty(manifest, "name");
        options["curseforge_manifest_version"] = text_or_empty(manifest, "version");
        record.path = game_dir.string();
        record.version = mc_version;
        record.loader = launch_version;
        record.loader_version = installed_loader_version;
        record.client = client;
        record.options = options;
        record.save();
        guard.keep();
        // Runs after the save and the guard's release, so a callback that throws cannot undo the
        // install; the session is still open at this point.
        if (on_done) on_done();
    });
}

DownloadFilesSummary CurseForgeLoader::download_mod_files(const json& manifest, const stdfs::path& game_dir) {
    DownloadFilesSummary summary;
    const auto listed = packs::list_manifest_files(manifest);
    summary.skipped = listed.skipped;
    // Entries the manifest reader rejects count as failures from the start, yet the readable ones
    // are still downloaded.
    summary.failed = listed.errors.size();
    summary.errors = listed.errors;
    if (listed.files.empty() && listed.errors.empty()) {
        Logger::info("CurseForge manifest has no files to download");
        return summary;
    }
    const stdfs::path mods = game_dir / "mods";
    stdfs::create_directories(mods);

    std::vector<DownloadTask> tasks;
    std::set<stdfs::path> destinations;
    for (const auto& file : listed.files) {
        // Metadata is resolved one file after the other, before the first download begins.
        const auto meta = resolve_file(file.project_id, file.file_id);
        const std::string task_id = std::to_string(file.project_id) + ":" + std::to_string(file.file_id);
        // Two tasks with one destination would write over each other, so the first listed file
        // keeps the name and the later one counts as skipped, not failed.
        if (!destinations.insert(mods / meta.file_name).second) {
            Logger::warning("Skipping " + task_id + ": another file of the pack is also named " + meta.file_name);
            ++summary.skipped;
            continue;
        }
        tasks.emplace_back(file_api_url(DOWNLOAD_URL_TEMPLATE, file.project_id, file.file_id), mods / meta.file_name,
                           meta.size, meta.sha1, task_id, std::nullopt, true);
    }
    // Reached without tasks when the manifest gave only errors; the summary then carries them to
    // the caller.
    if (tasks.empty()) return summary;
    // A present file stays only when it matches what the metadata says of it.
    AsyncDownloader downloader(FILE_WORKERS);
    auto& digests = pack_digests(minecraft_dir());
    downloader.digests = &digests;
    downloader.keep_unverifiable = false;
    const auto batch = downloader.download_files(
        tasks,
        [&](size_t done, size_t total, const std::string& message) {
            // Progress counts files, not bytes: 3 finished out of 120 is shown as 3 with a maximum
            // of 120.
            update_progress(message, static_cast<double>(done), static_cast<double>(total));
        },
        true, true);
    // Saved before the results are looked at, so also when some files of the batch failed.
    digests.save();
    summary.success += batch.success;
    // Added to the manifest's own counts: 2 rejected entries and 1 failed download make 3
    // failures.
    summary.failed += batch.failed;
    summary.skipped += batch.skipped;
    summary.errors.insert(summary.errors.end(), batch.errors.begin(), batch.errors.end());
    if (!summary.failure_kind) summary.failure_kind = batch.failure_kind;
    return summary;
}

}  // namespace quelt
