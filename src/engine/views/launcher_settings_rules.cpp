#include "engine/views/launcher_settings_rules.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

RamSetting parse_ram_setting(const std::string& text) {
    const std::string value = trim_whitespace(text);
    if (value.empty()) return RamRemove{};
    const bool digits = std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
    // More than six digits of gigabytes is no machine's memory, and would overflow further on.
    const auto significant = value.find_first_not_of('0');
    if (!digits || significant == std::string::npos || value.size() - significant > 6) return RamInvalid{};
    return std::stoll(value);
}

namespace {

stdfs::path expand_home(const std::string& text, const stdfs::path& home) {
    if (text == "~") return home;
    if (text.size() > 1 && text[0] == '~' && (text[1] == '/' || text[1] == '\\')) return home / text.substr(2);
    return stdfs::path(text);
}

// Whether `inner` is `outer` or lies below it (both absolute and normal).
std::optional<stdfs::path> relative_inside(const stdfs::path& inner, const stdfs::path& outer) {
    auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    if (mismatch.first != outer.end()) return std::nullopt;
    return inner.lexically_relative(outer);
}

}  // namespace

std::variant<GameDirChoice, GameDirError> resolve_game_dir(const std::string& text,
                                                           const stdfs::path& app_dir,
                                                           const stdfs::path& home) {
    std::error_code error;
    const stdfs::path base = stdfs::weakly_canonical(stdfs::absolute(app_dir, error), error);
    if (error) return GameDirError{"invalid_directory_path", error.message()};
    const stdfs::path default_dir = base / "minecraft";

    const std::string typed = trim_whitespace(text);
    stdfs::path chosen = typed.empty() ? default_dir : expand_home(typed, home);
    if (chosen.is_relative()) chosen = base / chosen;
    chosen = stdfs::weakly_canonical(chosen, error);
    if (error || chosen.empty()) return GameDirError{"invalid_directory_path", error.message()};
    // weakly_canonical keeps a trailing separator as an empty last part; it names the same folder.
    if (!chosen.has_filename() && chosen.has_parent_path() && chosen != chosen.root_path()) chosen = chosen.parent_path();

    stdfs::create_directories(chosen, error);
    if (error || !stdfs::is_directory(chosen)) {
        return GameDirError{"directory_create_failed", error ? error.message() : "not a directory"};
    }
    // Links in the part that did not exist before are resolved now that it does.
    chosen = stdfs::canonical(chosen, error);
    if (error) return GameDirError{"invalid_directory_path", error.message()};

    const stdfs::path canonical_default = stdfs::weakly_canonical(default_dir, error);
    if (!error && chosen == canonical_default) return GameDirChoice{chosen, std::nullopt};
    // The launcher folder itself holds the log and the paths file, not a game folder's files; it
    // is kept as an absolute override like any folder outside.
    if (auto inside = relative_inside(chosen, base); inside && chosen != base) {
        return GameDirChoice{chosen, inside->generic_string()};
    }
    return GameDirChoice{chosen, chosen.string()};
}

}  // namespace quelt
