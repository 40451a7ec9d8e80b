/*
 * Judges a relative name as plain text and joins it to a root, and separately checks where a path
 * really leads on disk. unsafe_reason and confined_path never touch the file system, so they
 * cannot see links; resolves_inside follows links and is the second check to make before a write.
 */
#include "base/fs/confined_path.h"

namespace quelt::fs {

std::optional<std::string> unsafe_reason(std::string_view relative) {
    if (relative.empty()) return "empty name";
    if (relative.find('\0') != std::string_view::npos) return "NUL byte in name";
    if (relative.find('\\') != std::string_view::npos) return "backslash in name";
    if (relative.front() == '/') return "absolute path";
    if (relative.size() >= 2 && relative[1] == ':' && std::isalpha(static_cast<unsigned char>(relative[0])))
        return "drive letter";
    size_t start = 0;
    // Compares whole components, so "mods/../x" is refused while "mods/a..b" passes.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return "'..' component";
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> confined_path(const std::filesystem::path& root, std::string_view relative) {
    if (unsafe_reason(relative)) return std::nullopt;
    std::filesystem::path result = root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        auto part = relative.substr(start, end - start);
        // Empty parts are dropped too: "./mods//a.jar" gives mods/a.jar below the root.
        if (!part.empty() && part != ".") result /= std::string(part);
        start = end + 1;
    }
    return result;
}

bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    return resolves_inside(root, path, error);
}

bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    auto base = std::filesystem::weakly_canonical(root, error);
    if (error) return false;
    auto target = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    // Compares components, not characters: with the base /games/pack, /games/pack2 is outside, and
    // the base itself counts as inside.
    auto [base_end, target_it] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return base_end == base.end();
}

}  // namespace quelt::fs
