#pragma once
// The game-installation library as the launcher calls it: version list, installed versions,
// installing versions and Java runtimes, the launch command and Java discovery. Every call takes
// the game directory as text and raises GameLibError on failure.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text/json_text.h"
#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

// Published versions: entries with at least "id" and "type" ("release" for full releases).
json get_version_list();
// Installed launch versions: entries with "id", "type" and "releaseTime", sorted by id.
json get_installed_versions(const std::string& minecraft_dir);
void install_minecraft_version(const std::string& id, const std::string& minecraft_dir,
                               const InstallCallbacks& callbacks = {});

// {"name": runtime, "majorVersion": n} for a version, or no value when it names no runtime.
// Reads the installed JSON, else the published one. Throws for a version it cannot resolve.
std::optional<json> get_version_runtime_info(const std::string& version, const std::string& minecraft_dir);
std::optional<std::string> get_executable_path(const std::string& runtime, const std::string& minecraft_dir);
void install_jvm_runtime(const std::string& runtime, const std::string& minecraft_dir,
                         const InstallCallbacks& callbacks = {});
std::vector<std::string> get_installed_jvm_runtimes(const std::string& minecraft_dir);
std::optional<json> get_jvm_runtime_information(const std::string& runtime, const std::string& minecraft_dir);

// The command line that starts an installed launch version with the given launch options.
// Java: `executablePath` when given, else the version's installed runtime, else a Java found on
// the machine, else "java" from the PATH.
std::vector<std::string> get_minecraft_command(const std::string& id, const std::string& minecraft_dir,
                                               const json& options);

// Java homes found on the machine (JAVA_HOME, PATH, the usual JVM folders).
std::vector<std::string> find_system_java_versions();
// Display name and executable of every Java on the machine, then of every runtime installed in
// the game directory.
std::vector<std::pair<std::string, std::string>> get_all_java(const std::string& minecraft_dir);

}  // namespace quelt::gamelib
