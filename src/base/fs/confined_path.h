#pragma once
// Turns a relative path from outside input (archive members, manifest entries, server file
// names) into a path inside a given folder, or refuses it. Use before creating any such file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::fs {

// Why `relative` may not be used below a folder, or no value when it may. Refused: empty
// names, absolute paths, drive letters, backslashes, NUL bytes and ".." components.
std::optional<std::string> unsafe_reason(std::string_view relative);

// `root` joined with `relative` (its "." components dropped), or no value when unsafe_reason
// refuses it.
std::optional<std::filesystem::path> confined_path(const std::filesystem::path& root, std::string_view relative);

// True when `path`, with symbolic links resolved as far as they exist, lies inside `root`.
// Catches a link planted in the folder that would carry a write elsewhere.
bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path);
// The same, telling apart a path that leads elsewhere (false, `error` clear) from one that cannot
// be resolved at all, such as a name too long for the file system (false, `error` set).
bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path, std::error_code& error);

}  // namespace quelt::fs
