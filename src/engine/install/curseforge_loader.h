#pragma once
// Imports a CurseForge modpack export (the ".zip" or a loose "manifest.json" with its overrides
// folder beside it) as a version: game and mod loader, overrides, and every mod file resolved
// through the CurseForge file API. Get it from the Launcher as "curseforge"; the record's options
// name the source in "curseforge_source_path". The import fails as a whole if any mod is missing.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/services/async_downloader.h"
#include "engine/install/base_loader.h"
#include "engine/packs/curseforge_manifest.h"

namespace quelt {

class CurseForgeLoader : public BaseLoader {
public:
    using BaseLoader::BaseLoader;

    static constexpr const char* FILE_META_URL_TEMPLATE = "/api/v1/mods/{project_id}/files/{file_id}";
    static constexpr const char* DOWNLOAD_URL_TEMPLATE = "/api/v1/mods/{project_id}/files/{file_id}/download";
    static constexpr const char* META_USER_AGENT = "QueltLauncher/3.0";
    static constexpr double META_TIMEOUT_SEC = 20;
    static constexpr int FILE_WORKERS = 6;

    std::string get_id() const override { return "curseforge"; }
    std::string get_name() const override { return "CurseForge"; }
    // `loader_version` is not used: the manifest names the loader.
    void install(Version& record, const Completion& on_done = {},
                 const std::optional<std::string>& java_path = std::nullopt,
                 const std::optional<std::string>& loader_version = std::nullopt) override;
    std::vector<std::string> versions() const override { return {}; }

    static packs::LoadedManifest load_manifest(const std::filesystem::path& path) { return packs::load_manifest(path); }
    static std::string suggest_version_name(const json& manifest) { return packs::suggest_version_name(manifest); }

    struct FileMeta {
        std::string file_name;
        std::optional<std::uint64_t> size;
        std::optional<std::string> sha1;  // lower-case hex, when the metadata lists one
    };
    // The file's name (its last path component only) and size, from the cache, the file API or
    // the fallback "{project_id}-{file_id}.jar" without a size. Never throws. Safe to call from
    // several installs at once; when two look up the same file together, the first answer kept
    // is the one both get.
    FileMeta resolve_file(std::int64_t project_id, std::int64_t file_id);

private:
    DownloadFilesSummary download_mod_files(const json& manifest, const std::filesystem::path& game_dir);

    // Kept for the loader's lifetime, fallbacks included, so a later import skips the look-up.
    // The registry shares one loader, so imports on different threads meet here.
    std::mutex meta_mutex_;
    std::map<std::pair<std::int64_t, std::int64_t>, FileMeta> meta_cache_;
    // Set when a look-up gave up on a transient failure after its retries, cleared by the next
    // answer: a pack names hundreds of files, and while the service is down each of them is asked
    // once rather than waiting out the pauses again.
    std::atomic<bool> meta_service_down_{false};
};

}  // namespace quelt
