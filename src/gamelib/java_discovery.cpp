/*
 * Gathers possible Java folders from the environment and from parent folders, keeps those that
 * hold a Java executable and returns their resolved paths. Candidates from the three sources all
 * pass through the add lambda in find_java_homes, which checks, resolves and de-duplicates them,
 * so the order of the sources decides the order of the result. Folders that are missing or
 * unreadable are skipped through error codes. The overload without arguments fills a JavaSearch
 * from the running process and hands it to the other one.
 */
#include "gamelib/java_discovery.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace quelt::gamelib {

namespace {

namespace stdfs = std::filesystem;

// Follows links, so a link to an executable counts; a failed lookup reads as false.
bool is_file(const stdfs::path& path) {
    std::error_code error;
    return stdfs::is_regular_file(path, error);
}

// macOS keeps the home inside a bundle: <name>.jdk/Contents/Home.
std::optional<stdfs::path> home_of(const stdfs::path& folder, const Platform& platform) {
    // The folder itself is tried first, so a plain JDK layout wins over the bundle layout.
    for (const auto& candidate : {folder, folder / "Contents" / "Home"})
        if (is_file(java_executable_in(candidate, platform))) return candidate;
    return std::nullopt;
}

// Empty parts are kept: "a::b" split at ':' gives "a", "" and "b". The caller skips the empty
// ones.
std::vector<std::string> split_path_list(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

stdfs::path java_executable_in(const stdfs::path& home, const Platform& platform) {
    return home / "bin" / ("java" + platform.executable_suffix());
}

std::vector<stdfs::path> default_java_parents(const Platform& platform, const EnvironmentLookup& environment) {
    std::vector<stdfs::path> parents;
    auto home = environment(platform.name == "windows" ? "USERPROFILE" : "HOME");
    if (platform.name == "linux") {
        parents = {"/usr/lib/jvm", "/usr/lib64/jvm", "/usr/java", "/opt/java", "/opt/jdk", "/opt/jdks"};
        if (home) parents.push_back(stdfs::path(*home) / ".jdks");
    } else if (platform.name == "osx") {
        parents = {"/Library/Java/JavaVirtualMachines", "/System/Library/Java/JavaVirtualMachines",
                   "/opt/homebrew/opt", "/usr/local/opt"};
        if (home) parents.push_back(stdfs::path(*home) / "Library" / "Java" / "JavaVirtualMachines");
    } else {
        // Two of these variables can name the same folder; the repeated parents do no harm,
        // because find_java_homes drops duplicate homes.
        for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
            auto root = environment(variable);
            if (!root) continue;
            for (const char* vendor : {"Java", "Eclipse Adoptium", "Eclipse Foundation", "AdoptOpenJDK", "Zulu",
                                       "Microsoft", "Amazon Corretto", "BellSoft"})
                parents.push_back(stdfs::path(*root) / vendor);
        }
        if (home) parents.push_back(stdfs::path(*home) / ".jdks");
    }
    return parents;
}

std::vector<stdfs::path> find_java_homes(const JavaSearch& search) {
    std::vector<stdfs::path> homes;
    std::set<stdfs::path> seen;
    auto add = [&](const stdfs::path& folder) {
        auto home = home_of(folder, search.platform);
        if (!home) return;
        std::error_code error;
        auto canonical = stdfs::canonical(*home, error);
        if (error) canonical = *home;
        // Comparing resolved paths makes a link such as "default" and the JDK folder it points to
        // count once, at the earlier position.
        if (seen.insert(canonical).second) homes.push_back(canonical);
    };

    if (auto java_home = search.environment("JAVA_HOME"); java_home && !java_home->empty()) add(*java_home);
    if (auto path = search.environment("PATH")) {
        for (const auto& entry : split_path_list(*path, search.platform.name == "windows" ? ';' : ':')) {
            if (entry.empty()) continue;
            auto java = stdfs::path(entry) / ("java" + search.platform.executable_suffix());
            if (!is_file(java)) continue;
            std::error_code error;
            // Must be resolved before going up two levels: /usr/bin/java linked to
            // /usr/lib/jvm/x/bin/java gives /usr/lib/jvm/x, while the unresolved path would give
            // /usr.
            auto real = stdfs::canonical(java, error);
            if (!error) add(real.parent_path().parent_path());
        }
    }
    for (const auto& parent : search.parent_folders) {
        std::error_code error;
        std::vector<stdfs::path> children;
        for (stdfs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error)) children.push_back(it->path());
        // Directory iteration has no defined order, so sorting keeps the result repeatable.
        std::sort(children.begin(), children.end());
        for (const auto& child : children) add(child);
    }
    return homes;
}

std::vector<stdfs::path> find_java_homes() {
    JavaSearch search;
    search.platform = current_platform();
    search.environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The environment lookup has to be set before this call, which uses it.
    search.parent_folders = default_java_parents(search.platform, search.environment);
    return find_java_homes(search);
}

}  // namespace quelt::gamelib
