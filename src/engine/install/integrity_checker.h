#pragma once
// Answers whether an installed launch version is usable (manifest, jar, libraries, natives, Java
// runtime) and repairs it through the game library. Checks never throw: they answer and log.
// All checkers share one 300-second cache of installed versions, dropped when an install ends
// (drop_installed_cache); it is locked, and a checker on another game directory reads it afresh.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "gamelib/install_callbacks.h"

namespace quelt {

// The answer of a full check: valid or not, the issues found in check order, and a flag per
// component. Read the members, or to_json() for the mapping the log and callers expect.
struct IntegrityResult {
    bool valid = true;
    std::vector<std::string> issues;
    // manifest, jar, libraries, natives, java
    json components = json::object();

    // {"valid": ..., "issues": [...], "components": {...}}
    json to_json() const;
};

// A checker on one game directory. Build one per game directory and call quick_check_version
// before a launch, check_version when that fails, and repair_version when the check finds issues.
class IntegrityChecker {
public:
    static constexpr double INSTALLED_CACHE_TTL_SEC = 300;

    explicit IntegrityChecker(std::filesystem::path minecraft_dir);

    IntegrityResult check_version(const std::string& version_id,
                                  const std::optional<std::string>& mc_version = std::nullopt) const;
    bool quick_check_version(const std::string& version_id,
                             const std::optional<std::string>& mc_version = std::nullopt,
                             bool assume_installed = false) const;
    bool repair_version(const std::string& version_id, const gamelib::InstallCallbacks& callbacks = {}) const;

    bool _is_version_installed(const std::string& version_id) const;
    bool _check_version_manifest(const std::string& version_id) const;
    bool _check_version_jar(const std::string& version_id) const;
    bool _check_libraries(const std::string& version_id) const;
    bool _check_natives(const std::string& version_id) const;
    bool _check_java_runtime(const std::string& version_id,
                            const std::optional<std::string>& mc_version = std::nullopt) const;

    // The game version a launch version id names ("fabric-loader-0.15.11-1.20.1" -> "1.20.1").
    static std::string _extract_minecraft_version(const std::string& version_id);
    // "java.exe", then "java", then "javaw.exe" anywhere below `dir`.
    static std::optional<std::filesystem::path> _find_java_executable(const std::filesystem::path& dir);
    // Drops the shared installed-versions cache (called when an installation ends).
    static void drop_installed_cache();

    const std::filesystem::path& minecraft_dir() const { return minecraft_dir_; }

private:
    std::filesystem::path minecraft_dir_;
};

}  // namespace quelt
