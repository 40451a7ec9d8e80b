#pragma once
// The rules of the launcher's settings page: the default memory fields and the game directory
// the user types, turned into what the settings store and the paths file keep.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace quelt {

// A default-memory field: empty removes the setting, a whole number of 1 or more is stored,
// anything else is refused (the warning "invalid_ram_value") and nothing changes.
struct RamRemove {};
struct RamInvalid {};
using RamSetting = std::variant<RamRemove, long long, RamInvalid>;
RamSetting parse_ram_setting(const std::string& text);

struct GameDirChoice {
    std::filesystem::path absolute;           // the folder, created and with links resolved
    std::optional<std::string> override_value;  // none: the default folder, no override
};
struct GameDirError {
    std::string key;  // "invalid_directory_path" or "directory_create_failed"
    std::string detail;
};

// `text` as typed: empty is the default "minecraft" folder of `app_dir`; a leading "~" is the home
// folder `home`; a relative path lies under `app_dir`. The folder is created when missing. The
// override is relative to `app_dir` when the folder lies inside it, else absolute.
std::variant<GameDirChoice, GameDirError> resolve_game_dir(const std::string& text,
                                                           const std::filesystem::path& app_dir,
                                                           const std::filesystem::path& home);

}  // namespace quelt
