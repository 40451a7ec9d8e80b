#pragma once
// Where things live in a game directory: versions, libraries, assets and Java runtimes, laid out
// as the official launcher does so existing folders keep working. Build one on the game directory.
#include <filesystem>
#include <string>

namespace quelt::gamelib {

class GameTree {
public:
    explicit GameTree(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path versions() const { return root_ / "versions"; }
    std::filesystem::path version_dir(const std::string& id) const { return versions() / id; }
    std::filesystem::path version_json(const std::string& id) const { return version_dir(id) / (id + ".json"); }
    // Where a version's JSON waits while its files are installed: the JSON itself marks a complete
    // install, so it takes its place only once everything else is there.
    std::filesystem::path version_json_pending(const std::string& id) const {
        return version_dir(id) / (id + ".json.pending");
    }
    std::filesystem::path version_jar(const std::string& id) const { return version_dir(id) / (id + ".jar"); }
    std::filesystem::path natives(const std::string& id) const { return version_dir(id) / "natives"; }
    std::filesystem::path libraries() const { return root_ / "libraries"; }
    std::filesystem::path assets() const { return root_ / "assets"; }
    std::filesystem::path asset_index(const std::string& id) const { return assets() / "indexes" / (id + ".json"); }
    std::filesystem::path asset_object(const std::string& sha1) const {
        return assets() / "objects" / sha1.substr(0, 2) / sha1;
    }
    std::filesystem::path virtual_assets(const std::string& index_id) const { return assets() / "virtual" / index_id; }
    std::filesystem::path log_config(const std::string& file_id) const { return assets() / "log_configs" / file_id; }
    std::filesystem::path runtime() const { return root_ / "runtime"; }
    // runtime/<component>/<platform key>: holds the runtime's files and its ".version" record.
    std::filesystem::path runtime_base(const std::string& component, const std::string& platform_key) const {
        return runtime() / component / platform_key;
    }
    std::filesystem::path runtime_home(const std::string& component, const std::string& platform_key) const {
        return runtime_base(component, platform_key) / component;
    }

private:
    std::filesystem::path root_;
};

// True when `id` can name a folder under versions without leaving it.
bool is_safe_version_id(const std::string& id);

}  // namespace quelt::gamelib
