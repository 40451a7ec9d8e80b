#pragma once
// Where the launcher lives on disk: its base folder, the game folder (overridable by the
// ".queltlauncher-paths.json" file beside the launcher) and the per-version "games" folder.
#include <filesystem>
#include <optional>
#include <string>

namespace quelt {

struct LauncherPaths {
    std::filesystem::path app_dir;
    std::filesystem::path minecraft_dir;
    std::filesystem::path games_dir;

    // Detects the paths from the environment, the running executable and the override files.
    static LauncherPaths detect();
    // The same detection with the base folder given (what `detect` does after finding it).
    static LauncherPaths for_app_dir(const std::filesystem::path& app_dir);
    // The base folder alone: QVR_APP_BASE, else the folder of the AppImage this program runs from
    // (running_appimage), else the executable's folder
    // (the source tree's root when the executable was built inside it; the per-user folder of
    // system_install_base for a system-wide install).
    static std::filesystem::path detect_app_dir();
};

constexpr const char* OVERRIDE_FILE_NAME = ".queltlauncher-paths.json";
constexpr const char* OVERRIDE_KEY = "minecraft_game_dir";

// The base folder of a launcher installed for the whole system (its resources in
// share/queltlauncher beside its bin folder `exe_dir`, which lies under /usr or cannot be
// written): the user's own per_user_data_dir(). No value for any other executable folder.
std::optional<std::filesystem::path> system_install_base(const std::filesystem::path& exe_dir);
// $XDG_DATA_HOME/QueltLauncher when that is an absolute path, else ~/.local/share/QueltLauncher.
std::filesystem::path per_user_data_dir();

// Where APPIMAGE stands and whether it is this process's own image. AppImage runtimes pass
// APPIMAGE (and APPDIR, the image's mount) on to every program they start, so a launcher started
// from inside another AppImage program inherits that program's image. It counts only when the
// running executable lies under APPDIR or on a mount of that image file.
struct AppImageOrigin {
    std::optional<std::filesystem::path> image;  // the trusted image, canonical
    std::string ignored_because;                 // why an APPIMAGE that was set does not count
};
// From the environment, /proc/self/exe and /proc/self/mountinfo.
AppImageOrigin running_appimage();
// The same rule on given values: `mountinfo` is the text of /proc/self/mountinfo.
AppImageOrigin appimage_origin(const std::string& appimage, const std::string& appdir,
                               const std::filesystem::path& executable, const std::string& mountinfo);

// "~" expanded, made absolute and canonical; a path that cannot be canonicalised is kept.
std::filesystem::path expand_and_canonicalise(const std::string& text);

// The game-folder override found in `file`, or no value (see the rules in launcher_paths.cpp).
std::optional<std::filesystem::path> read_override(const std::filesystem::path& file,
                                                   const std::filesystem::path& app_dir);

}  // namespace quelt
