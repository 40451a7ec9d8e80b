/*
 * Works out where the launcher lives and where its game folder is. detect takes the base folder
 * from detect_app_dir and hands it to for_app_dir, which looks for an override of the game folder
 * and derives the games folder from the result. Candidates are tried in a fixed order, and a
 * source that is missing or unusable gives an empty value so that the next one is tried. Nothing
 * is cached: each call reads the environment, /proc and the override files again. Folder tests
 * compare path components, so paths are made canonical before they are compared.
 */
#include "base/text/text.h"
#include "engine/settings/launcher_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"

namespace quelt {
namespace {

// An unset variable and one set to nothing give the same empty string, so callers need only test
// for empty.
std::string env_value(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// weakly_canonical accepts a path whose last parts do not exist yet; if resolving fails, the path
// comes back as it was given.
std::filesystem::path canonical_or_same(const std::filesystem::path& p) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(p, ec);
    return ec ? p : c;
}

// With HOME=/home/u, "~/games" becomes /home/u/games. substr(2) drops the slash too, because
// appending an absolute path with operator/ would discard the home folder. Without HOME the text
// stays unexpanded.
std::filesystem::path expand_home(const std::string& text) {
    if (text.empty() || text[0] != '~') return text;
    if (text.size() > 1 && text[1] != '/') return text;  // "~user" is not expanded
    std::string home = env_value("HOME");
    if (home.empty()) return text;
    if (text.size() == 1) return home;
    return std::filesystem::path(home) / text.substr(2);
}

std::filesystem::path running_executable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

// Compares whole components, so /opt/app2 is not within /opt/app although the text begins the
// same. A folder lies within itself. An empty `outer` would match everything, so callers must rule
// that out first.
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// mountinfo writes blanks, tabs, new lines and backslashes of paths as "\\ooo".
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                // Three octal digits make one byte: "\040" is 32, a blank. A backslash without
                // three octal digits after it is copied unchanged.
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Whether `executable` lies on a mount of the image file `image`: its source is the image, or it
// is a FUSE mount typed after the image's file name (how AppImage runtimes name theirs).
bool on_mount_of_image(const std::filesystem::path& executable, const std::filesystem::path& image,
                       const std::string& mountinfo) {
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        // The fields before the "-" vary in number because some are optional, so the line is split
        // at the dash: index 4 before it is the mount point, and the type and source follow it.
        std::vector<std::string> before;
        std::string field;
        while (fields >> field && field != "-") before.push_back(field);
        std::string type, source;
        fields >> type >> source;
        if (before.size() < 5 || type.empty()) continue;
        const std::filesystem::path mount_point = unescape_mount_field(before[4]);
        // Every absolute path lies under "/", so the root mount would prove nothing about where
        // the program runs from.
        if (mount_point == "/" || !lies_within(executable, mount_point)) continue;
        if (unescape_mount_field(source) == image.string()) return true;
        if (type == "fuse." + image.filename().string()) return true;
    }
    return false;
}

// A missing file and a failed read both give empty text; for mountinfo this simply means that no
// mount matches.
std::string read_small_file(const char* path) {
    try {
        return fs::read_file(path).value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// An empty APPIMAGE leaves both result fields unset. Otherwise one of them is filled: the image
// when either test passes, the reason when both fail. APPDIR is tried first, and the mount table
// is searched only when that does not settle it.
AppImageOrigin appimage_origin(const std::string& appimage, const std::string& appdir,
                               const std::filesystem::path& executable, const std::string& mountinfo) {
    AppImageOrigin origin;
    if (appimage.empty()) return origin;
    const auto image = expand_and_canonicalise(appimage);
    const auto program = canonical_or_same(executable);
    const auto mount = appdir.empty() ? std::filesystem::path() : canonical_or_same(appdir);
    // An APPDIR that is empty or "/" would contain any program, so neither counts as evidence.
    if (!mount.empty() && mount != mount.root_path() && lies_within(program, mount)) {
        origin.image = image;
        return origin;
    }
    if (!program.empty() && on_mount_of_image(program, image, mountinfo)) {
        origin.image = image;
        return origin;
    }
    origin.ignored_because = "APPIMAGE " + image.string() + " is not where this program runs from (" +
                             program.string() + " lies neither under APPDIR \"" + appdir +
                             "\" nor on a mount of that image); it belongs to the program that started this one";
    return origin;
}

AppImageOrigin running_appimage() {
    return appimage_origin(env_value("APPIMAGE"), env_value("APPDIR"), running_executable(),
                           read_small_file("/proc/self/mountinfo"));
}

std::filesystem::path per_user_data_dir() {
    const std::filesystem::path data = env_value("XDG_DATA_HOME");
    if (data.is_absolute()) return data / "QueltLauncher";
    const std::string home = env_value("HOME");
    return std::filesystem::path(home.empty() ? "/tmp" : home) / ".local" / "share" / "QueltLauncher";
}

// For exe_dir /opt/quelt/bin the marker folder is /opt/quelt/share/queltlauncher. Without it, or
// when it cannot be examined, the install is not taken as system-wide.
std::optional<std::filesystem::path> system_install_base(const std::filesystem::path& exe_dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(exe_dir.parent_path() / "share" / "queltlauncher", ec)) return std::nullopt;
    // The package manager owns /usr, even for root: the game and the settings never go there.
    if (!lies_within(exe_dir, "/usr") && ::access(exe_dir.c_str(), W_OK) == 0) return std::nullopt;
    return per_user_data_dir();
}

// Relative text is resolved against the current working directory, unlike the relative paths in
// read_override.
std::filesystem::path expand_and_canonicalise(const std::string& text) {
    auto p = expand_home(text);
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    return canonical_or_same(ec ? p : abs);
}

// The first source that answers wins, so QVR_APP_BASE overrides all the rest. For an AppImage the
// base is the folder holding the image file, since the executable itself sits inside a temporary
// mount.
std::filesystem::path LauncherPaths::detect_app_dir() {
    if (auto base = env_value("QVR_APP_BASE"); !base.empty()) return expand_and_canonicalise(base);
    if (auto origin = running_appimage(); origin.image) return origin.image->parent_path();
    auto exe = running_executable();
    if (exe.empty()) return canonical_or_same(std::filesystem::current_path());
    auto dir = canonical_or_same(exe.parent_path());
#ifdef QUELT_SOURCE_DIR
    // Built and started inside the source tree (a developer's build folder): the tree's root is
    // the base, so the shipped assets and the game folder sit where the README says.
    auto source_root = canonical_or_same(QUELT_SOURCE_DIR);
    if (lies_within(dir, source_root)) return source_root;
#endif
    if (auto per_user = system_install_base(dir)) return *per_user;
    return dir;
}

// A missing or unreadable file, text that is no JSON object, and a key that is absent, blank or
// not a string all give no value, which lets for_app_dir go on to its next source.
std::optional<std::filesystem::path> read_override(const std::filesystem::path& file,
                                                   const std::filesystem::path& app_dir) {
    std::optional<std::string> text;
    try {
        text = fs::read_file(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!text) return std::nullopt;
    auto obj = parse_json_object(*text);
    if (!obj) return std::nullopt;
    auto it = obj->find(OVERRIDE_KEY);
    if (it == obj->end() || !it->is_string()) return std::nullopt;
    auto value = trim_whitespace(it->get<std::string>());
    if (value.empty()) return std::nullopt;
    std::filesystem::path p = expand_home(value);
    // Relative overrides count from the base folder, not the working directory: "../games" with
    // app_dir /opt/quelt gives /opt/games.
    if (p.is_relative()) p = app_dir / p;
    return canonical_or_same(p);
}

LauncherPaths LauncherPaths::for_app_dir(const std::filesystem::path& app_dir) {
    LauncherPaths paths;
    paths.app_dir = app_dir;
    auto chosen = read_override(app_dir / OVERRIDE_FILE_NAME, app_dir);
    // The second source is read from the default game folder under app_dir, and only when the file
    // beside the launcher gave nothing.
    if (!chosen) chosen = read_override(app_dir / "minecraft" / "config.json", app_dir);
    paths.minecraft_dir = chosen ? *chosen : app_dir / "minecraft";
    paths.games_dir = paths.minecraft_dir / "games";
    return paths;
}

LauncherPaths LauncherPaths::detect() { return for_app_dir(detect_app_dir()); }

}  // namespace quelt
