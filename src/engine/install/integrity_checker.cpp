/*
 * Judges an installed version by the presence, size and readable JSON of its files, and reinstalls
 * it on request. The quick check stops at the first failed part, while the full check goes on and
 * gathers issues and flags; a repair runs the install and lets the full check decide its answer.
 * Installed ids come from one process-wide list behind a mutex, read again when it is too old, was
 * dropped or belongs to another directory. Errors in the checks become answers: mostly false, but
 * a failed query for the required Java runtime passes.
 */
#include "engine/install/integrity_checker.h"

#include <chrono>
#include <mutex>
#include <set>
#include <system_error>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "gamelib/game_tree.h"
#include "gamelib/gamelib.h"
#include "gamelib/libraries.h"
#include "gamelib/platform.h"
#include "gamelib/version_json.h"
#include "base/log/logger.h"
#include "gamelib/launch_id.h"

namespace quelt {

namespace {

namespace stdfs = std::filesystem;

// The installed-versions listing reads every version JSON, so it is shared by all checkers.
// It remembers which game directory it was read for: a checker on another directory must not be
// answered from a list of a different tree.
struct InstalledCache {
    // Guards the fields below. It is also held while the list is read, so callers arriving
    // meanwhile wait and then use the fresh list instead of reading it again.
    std::mutex mutex;
    double stamp = 0;  // seconds since the epoch; 0 means dropped
    std::string minecraft_dir;
    std::set<std::string> ids;
};

// A function-local static is built on first use, and the language makes that safe across threads,
// so the first two checkers may arrive together.
InstalledCache& installed_cache() {
    static InstalledCache cache;
    return cache;
}

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The issue list as the log shows it: ['first', 'second'].
std::string issues_text(const std::vector<std::string>& issues) {
    std::string text = "[";
    for (size_t i = 0; i < issues.size(); ++i) {
        if (i > 0) text += ", ";
        text += "'";
        // Quotes and backslashes are escaped so that one inside an issue does not look like the
        // end of the entry: it's is logged as 'it\'s'.
        for (char c : issues[i]) {
            if (c == '\'' || c == '\\') text += '\\';
            text += c;
        }
        text += "'";
    }
    return text + "]";
}

// Throws for an unreadable file as well as for malformed JSON, so the caller handles both in one
// catch.
json read_manifest(const stdfs::path& file) {
    auto text = fs::read_file(file);
    if (!text) throw std::runtime_error("cannot read " + file.string());
    return json::parse(*text);
}

}  // namespace

json IntegrityResult::to_json() const {
    json out = json::object();
    out["valid"] = valid;
    out["issues"] = issues;
    out["components"] = components;
    return out;
}

IntegrityChecker::IntegrityChecker(std::filesystem::path minecraft_dir) : minecraft_dir_(std::move(minecraft_dir)) {}

void IntegrityChecker::drop_installed_cache() {
    auto& cache = installed_cache();
    std::lock_guard lock(cache.mutex);
    // Resetting the stamp is enough: zero forces the next look-up to read the list again, and the
    // old ids are not consulted before that.
    cache.stamp = 0;
}

bool IntegrityChecker::_is_version_installed(const std::string& version_id) const {
    auto& cache = installed_cache();
    std::lock_guard lock(cache.mutex);
    const std::string dir = minecraft_dir_.string();
    const double now = now_seconds();
    // With a stamp of 1000 and the limit of 300 seconds, a call at 1300 still uses the list and
    // one at 1301 reads it again.
    if (cache.stamp == 0 || now - cache.stamp > INSTALLED_CACHE_TTL_SEC || cache.minecraft_dir != dir) {
        try {
            // Collected aside and moved in only after the whole listing succeeded, so an exception
            // leaves the previous ids, stamp and directory matching each other.
            std::set<std::string> ids;
            for (const auto& entry : gamelib::get_installed_versions(dir)) {
                // An entry that is not an object, or has no id, gives an empty string and is
                // skipped.
                std::string id = entry.is_object() ? entry.value("id", std::string()) : std::string();
                if (!id.empty()) ids.insert(id);
            }
            cache.ids = std::move(ids);
            cache.stamp = now;
            cache.minecraft_dir = dir;
        } catch (const std::exception& e) {
            Logger::error(std::string("Failed to get installed versions: ") + e.what());
            std::error_code error;
            // Without a list, the existence of the version's folder decides. The id is tested
            // first because it becomes part of a path. This answer is not stored and the stamp is
            // left alone, so a later call tries the listing again.
            return gamelib::is_safe_version_id(version_id) &&
                   stdfs::is_directory(gamelib::GameTree(minecraft_dir_).version_dir(version_id), error);
        }
    }
    if (cache.ids.count(version_id) > 0) return true;
    Logger::debug("Version " + version_id + " not found in installed versions");
    return false;
}

// Looks at this version's own file only, not at the versions it inherits from, and tests that the
// required keys exist, not what they hold.
bool IntegrityChecker::_check_version_manifest(const std::string& version_id) const {
    const auto file = gamelib::GameTree(minecraft_dir_).version_json(version_id);
    std::error_code error;
    if (!stdfs::is_regular_file(file, error)) {
        Logger::debug("Version manifest not found: " + file.string());
        return false;
    }
    json manifest;
    try {
        manifest = read_manifest(file);
    } catch (const std::exception& e) {
        Logger::debug(std::string("Failed to read version manifest: ") + e.what());
        return false;
    }
    if (!manifest.is_object()) {
        Logger::debug("Failed to read version manifest: not a JSON object: " + file.string());
        return false;
    }
    for (const char* field : {"id", "type", "mainClass", "libraries"}) {
        if (!manifest.contains(field)) {
            Logger::debug(std::string("Missing required field in manifest: ") + field);
            return false;
        }
    }
    return true;
}

bool IntegrityChecker::_check_version_jar(const std::string& version_id) const {
    const auto jar = gamelib::GameTree(minecraft_dir_).version_jar(version_id);
    std::error_code error;
    if (!stdfs::is_regular_file(jar, error)) {
        Logger::debug("Version JAR not found: " + jar.string());
        return false;
    }
    const auto size = stdfs::file_size(jar, error);
    // The error has to be tested too: on failure file_size returns the largest possible value
    // rather than zero, which would pass for a filled jar.
    if (error || size == 0) {
        Logger::debug("Version JAR is empty: " + jar.string());
        return false;
    }
    return true;
}

// An exception while the inheritance chain is resolved or the libraries are selected gives the
// same answer as a missing file: false, with the reason in the log.
bool IntegrityChecker::_check_libraries(const std::string& version_id) const {
    try {
        const gamelib::GameTree tree(minecraft_dir_);
        // The whole chain: a mod loader's version names only its own libraries, and the game's
        // come from the version it inherits from.
        const json manifest = gamelib::resolve_version(tree, version_id).merged;
        const json libraries = manifest.value("libraries", json::array());
        if (!libraries.is_array()) throw std::runtime_error("\"libraries\" is not a list");
        // Only what the game library installs for this platform: entries whose rules exclude it
        // are never fetched, so counting them would report an intact version as damaged.
        const auto selected = gamelib::select_libraries(libraries, gamelib::current_platform(),
                                                        endpoints().mojang_libraries);
        // Pointers into `selected`, which stays alive and unchanged until the loop is done. They
        // let classpath jars and natives share one loop without being copied.
        std::vector<const gamelib::RemoteFile*> files;
        for (const auto& library : selected.classpath) files.push_back(&library);
        for (const auto& native : selected.natives) files.push_back(&native.file);
        // A stat each, no hashing: this runs before every launch.
        size_t missing_count = 0;
        for (const auto* file : files) {
            const auto lib_path = tree.libraries() / file->path;
            std::error_code error;
            const auto status = stdfs::status(lib_path, error);
            bool present = !error && stdfs::is_regular_file(status);
            // With a negative size there is nothing to compare, so existence is enough. Otherwise
            // the length must match exactly: a file of 900 bytes listed with 1000, as a broken-off
            // download may leave it, counts as missing.
            if (present && file->size >= 0) {
                const auto size = stdfs::file_size(lib_path, error);
                present = !error && size == static_cast<uintmax_t>(file->size);
            }
            if (present) continue;
            // Every missing file is counted but only the first three are named, so an emptied
            // library folder does not flood the log.
            if (++missing_count <= 3) Logger::debug("Missing or incomplete library: " + lib_path.string());
        }
        if (missing_count > 0) {
            Logger::debug("Found " + std::to_string(missing_count) + " missing libraries");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Logger::debug(std::string("Failed to check libraries: ") + e.what());
        return false;
    }
}

// A missing folder passes, since not every version has one; a folder that exists but is empty or
// cannot be read does not.
bool IntegrityChecker::_check_natives(const std::string& version_id) const {
    const auto natives_dir = gamelib::GameTree(minecraft_dir_).natives(version_id);
    std::error_code error;
    if (!stdfs::is_directory(natives_dir, error)) {
        Logger::debug("Natives directory not found: " + natives_dir.string());
        return true;
    }
    // is_empty answers false when it fails, so the error is tested as well to keep an unreadable
    // folder from passing as filled.
    if (stdfs::is_empty(natives_dir, error) || error) {
        Logger::debug("Natives directory is empty: " + natives_dir.string());
        return false;
    }
    return true;
}

// Passes whenever there is nothing to judge: no separate game version, a failed runtime query or
// no runtime name. It fails only when a runtime is named and neither the game library nor a search
// of its folder finds an executable.
bool IntegrityChecker::_check_java_runtime(const std::string& version_id,
                                           const std::optional<std::string>& mc_version) const {
    const std::string version = mc_version.value_or(_extract_minecraft_version(version_id));
    if (version.empty() || version == version_id) {
        Logger::debug("Skipping Java runtime check for " + version_id + " (no MC version)");
        return true;
    }
    const std::string dir = minecraft_dir_.string();
    std::string runtime_name;
    try {
        auto info = gamelib::get_version_runtime_info(version, dir);
        // Indexing a record without a "name" yields null instead of throwing, so such a record
        // leaves the name empty and the check passes further down.
        if (info && info->is_object() && (*info)["name"].is_string()) runtime_name = (*info)["name"];
    } catch (const std::exception& e) {
        Logger::warning("Could not get runtime info for " + version + ": " + e.what());
        return true;
    }
    if (runtime_name.empty()) {
        Logger::debug("No runtime required for version: " + version);
        return true;
    }
    try {
        if (gamelib::get_executable_path(runtime_name, dir)) return true;
    } catch (const std::exception&) {
        // An unreadable runtime record counts as no runtime; the folder search below decides.
    }
    const auto runtime_path = gamelib::GameTree(minecraft_dir_).runtime() / runtime_name;
    if (!_find_java_executable(runtime_path)) {
        Logger::debug("Java executable not found in: " + runtime_path.string());
        return false;
    }
    return true;
}

// The order matters for speed: single-file tests run before the walk over all libraries, and the
// first failure ends the check. Natives are not looked at here. `assume_installed` skips the
// shared listing for a caller that already knows the version is there.
bool IntegrityChecker::quick_check_version(const std::string& version_id, const std::optional<std::string>& mc_version,
                                           bool assume_installed) const {
    if (!assume_installed && !_is_version_installed(version_id)) return false;
    return _check_version_manifest(version_id) && _check_version_jar(version_id) &&
           _check_libraries(version_id) && _check_java_runtime(version_id, mc_version);
}

// Natives are the exception among the parts: their flag can be false while the result stays valid,
// because no issue is added for them.
IntegrityResult IntegrityChecker::check_version(const std::string& version_id,
                                                const std::optional<std::string>& mc_version) const {
    Logger::info("Checking integrity of version: " + version_id);
    IntegrityResult result;
    // The one place that clears `valid`, so an invalid result carries at least one issue and a
    // valid one carries none.
    auto fail = [&result](const std::string& issue) {
        result.valid = false;
        result.issues.push_back(issue);
    };

    if (!_is_version_installed(version_id)) {
        Logger::warning("Version " + version_id + " is not installed");
        fail("Version not installed: " + version_id);
        // Sets the same five keys as a full run, so callers can read any component without first
        // testing that it is there.
        for (const char* component : {"manifest", "jar", "libraries", "natives", "java"})
            result.components[component] = false;
        return result;
    }

    const bool manifest = _check_version_manifest(version_id);
    result.components["manifest"] = manifest;
    if (!manifest) fail("Version manifest missing or corrupted: " + version_id);

    const bool jar = _check_version_jar(version_id);
    result.components["jar"] = jar;
    if (!jar) fail("Version JAR missing or corrupted: " + version_id);

    // Without a readable manifest there is no library list to judge.
    const bool libraries = manifest && _check_libraries(version_id);
    result.components["libraries"] = libraries;
    // A bad manifest has already been reported, and an issue for the libraries would name the same
    // cause twice. Their flag is false all the same.
    if (manifest && !libraries) fail("Some libraries are missing or corrupted");

    // Versions that ship their natives inside jars leave this folder empty; that is no fault.
    result.components["natives"] = _check_natives(version_id);

    const bool java = _check_java_runtime(version_id, mc_version);
    result.components["java"] = java;
    if (!java) fail("Java runtime missing or corrupted");

    if (result.valid) {
        Logger::info("Version " + version_id + " integrity check passed");
    } else {
        Logger::warning("Version " + version_id + " has integrity issues: " + issues_text(result.issues));
    }
    return result;
}

// True only when the install did not throw and the full check afterwards found no issue; an
// exception becomes false. No game version is handed on, so the Java check takes it from the id.
bool IntegrityChecker::repair_version(const std::string& version_id, const gamelib::InstallCallbacks& callbacks) const {
    try {
        Logger::info("Repairing version: " + version_id);
        gamelib::install_minecraft_version(version_id, minecraft_dir_.string(), callbacks);
        const IntegrityResult result = check_version(version_id);
        if (result.valid) {
            Logger::info("Version " + version_id + " successfully repaired");
            return true;
        }
        Logger::error("Failed to repair version " + version_id + ": " + issues_text(result.issues));
        return false;
    } catch (const std::exception& e) {
        Logger::error("Error repairing version " + version_id + ": " + e.what());
        return false;
    }
}

std::string IntegrityChecker::_extract_minecraft_version(const std::string& version_id) {
    return gamelib::game_version_of_launch_id(version_id);
}

std::optional<std::filesystem::path> IntegrityChecker::_find_java_executable(const std::filesystem::path& dir) {
    std::error_code error;
    if (!stdfs::is_directory(dir, error)) return std::nullopt;
    // Each name gets its own walk over the whole tree, so a java.exe deep inside wins over a java
    // near the top.
    for (const char* name : {"java.exe", "java", "javaw.exe"}) {
        const auto options = stdfs::directory_options::skip_permission_denied;
        // The error-code forms end the walk on a failure instead of throwing, and the search then
        // moves on to the next name.
        for (stdfs::recursive_directory_iterator it(dir, options, error), end; !error && it != end; it.increment(error)) {
            std::error_code type_error;
            // A folder called java must not count as the executable. The type test has its own
            // error code, so a failure there skips one entry and does not end the walk.
            if (it->path().filename() == name && it->is_regular_file(type_error)) return it->path();
        }
        error.clear();
    }
    return std::nullopt;
}

}  // namespace quelt
