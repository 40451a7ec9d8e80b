/*
 * Keeps the launcher's folder paths and finds resource files beneath them. The single UtilService
 * guards its paths and resource folder with its own mutex, while string copies for the free
 * functions in `util` sit in a separate PublishedPaths with another. Those copies change only when
 * published: once as the service is constructed and again in util::init, so refreshing the service
 * alone does not alter them.
 */
#include "engine/settings/util_service.h"

#include <unistd.h>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"

namespace quelt {
namespace {

struct PublishedPaths {
    std::mutex mutex;
    std::string app_dir, minecraft_dir, games_path;
    void publish(const LauncherPaths& p) {
        std::lock_guard lock(mutex);
        app_dir = p.app_dir.string();
        minecraft_dir = p.minecraft_dir.string();
        games_path = p.games_dir.string();
    }
};

PublishedPaths& published() {
    static PublishedPaths values;
    return values;
}

std::optional<std::filesystem::path> packaged_resource_dir() {
    // A packaged build keeps its resources in share/queltlauncher beside its bin folder.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // The first parent_path drops the program name and the second its folder: /opt/q/bin/app leads
    // to /opt/q/share/queltlauncher.
    auto dir = exe.parent_path().parent_path() / "share" / "queltlauncher";
    if (std::filesystem::is_directory(dir, ec)) return dir;
    return std::nullopt;
}

}  // namespace

UtilService::UtilService() : paths_(LauncherPaths::detect()), resource_dir_(packaged_resource_dir()) {
    published().publish(paths_);
}

UtilService& UtilService::instance() {
    static UtilService service;
    return service;
}

LauncherPaths UtilService::paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

// Detection runs before the lock is taken, so readers wait only for the assignment.
void UtilService::refresh_paths() {
    auto detected = LauncherPaths::detect();
    std::lock_guard lock(mutex_);
    paths_ = detected;
}

// The refresh must come first, because the folders are created from the stored paths.
void UtilService::init() {
    refresh_paths();
    init_directories();
}

void UtilService::init_directories() const {
    auto p = paths();
    std::filesystem::create_directories(p.minecraft_dir);
    std::filesystem::create_directories(p.games_dir);
}

// The file is read first so that its other keys survive the rewrite; no value removes just the
// override key. The paths held in memory are not changed here.
void UtilService::set_minecraft_dir_override(const std::optional<std::string>& value) const {
    const auto file = paths().app_dir / OVERRIDE_FILE_NAME;
    json content = json::object();
    try {
        if (auto text = fs::read_file(file))
            if (auto obj = parse_json_object(*text)) content = std::move(*obj);
    } catch (const std::exception&) {
        // An unreadable file counts as empty; the write below reports real trouble.
    }
    if (value)
        content[OVERRIDE_KEY] = *value;
    else
        content.erase(OVERRIDE_KEY);
    fs::write_file_atomic(file, dump_json_file(content, NonAscii::Keep));
}

std::optional<std::filesystem::path> UtilService::get_resource_path(const std::vector<std::string>& parts) const {
    std::vector<std::filesystem::path> roots;
    {
        // The roots are copied under the lock, and the disk is searched after it is released.
        std::lock_guard lock(mutex_);
        if (resource_dir_) roots.push_back(*resource_dir_);
        roots.push_back(paths_.app_dir);
    }
    // The first root holding the file wins, so the resource folder hides a file of the same name
    // in the application folder.
    for (const auto& root : roots) {
        auto candidate = root;
        for (const auto& part : parts) candidate /= part;
        std::error_code ec;
        // With the error_code form, a check that fails counts as absent and the next root is
        // tried.
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> UtilService::get_background_path() const {
    if (auto p = get_resource_path({"assets", "img", "bg.png"})) return p;
    return get_resource_path({"assets", "bg.png"});
}

std::string UtilService::get_skin_url(const std::string& value) const {
    return endpoints().avatar_service + "/face/" + value;
}

void UtilService::set_resource_dir(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    resource_dir_ = dir;
}

namespace util {

std::string app_dir() {
    // Makes sure the service exists, since its constructor fills the published strings; before
    // that they are empty.
    UtilService::instance();
    std::lock_guard lock(published().mutex);
    return published().app_dir;
}

std::string minecraft_dir() {
    UtilService::instance();
    std::lock_guard lock(published().mutex);
    return published().minecraft_dir;
}

std::string games_path() {
    UtilService::instance();
    std::lock_guard lock(published().mutex);
    return published().games_path;
}

void init() {
    auto& service = UtilService::instance();
    service.init();
    // Publishing comes after init, which may have detected new paths; otherwise the free functions
    // would go on returning the earlier ones.
    published().publish(service.paths());
}

}  // namespace util
}  // namespace quelt
