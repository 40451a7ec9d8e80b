#pragma once
// The one process-wide service that knows the launcher's folders, plus the small operations
// used everywhere: resource lookup, opening folders, the connectivity check, the per-machine
// key and folder-safe names. Get it with UtilService::instance(); the free functions in
// namespace util are the published text paths, refreshed by util::init().
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/launcher_identity.h"
#include "engine/settings/launcher_paths.h"

namespace quelt {

using JavaList = std::vector<std::pair<std::string, std::string>>;  // display name, executable

class UtilService {
public:
    static UtilService& instance();

    LauncherPaths paths() const;
    void refresh_paths();
    void init();  // refresh_paths, then init_directories
    void init_directories() const;
    // Rewrites the override file; no value removes the key. Takes effect at the next init.
    void set_minecraft_dir_override(const std::optional<std::string>& value) const;

    std::optional<std::filesystem::path> get_resource_path(const std::vector<std::string>& parts) const;
    std::optional<std::filesystem::path> get_background_path() const;
    // No value when every target was opened, else the message for the first missing one.
    std::optional<std::string> open_mc_dir(const std::vector<std::string>& targets = {}) const;
    bool check_connection(double timeout_seconds = 2.0) const;
    std::string get_skin_url(const std::string& value) const;
    JavaList get_all_java() const;
    // The older per-machine token key (network hardware address); new tokens use token_cipher.h.
    std::string get_user_secret() const;
    static std::string normalize_string(const std::string& value);

    // For tests: the folder with resources unpacked beside a packaged executable.
    void set_resource_dir(const std::filesystem::path& dir);

private:
    UtilService();
    mutable std::mutex mutex_;
    LauncherPaths paths_;
    std::optional<std::filesystem::path> resource_dir_;
};

namespace util {
// The published text paths (as of the last util::init, or the first use).
std::string app_dir();
std::string minecraft_dir();
std::string games_path();
void init();  // UtilService::instance().init() and a refresh of the published paths
}  // namespace util

}  // namespace quelt
