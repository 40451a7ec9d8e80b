#pragma once
// Reading Modrinth version answers without trusting them: which versions fit a game version and
// loader, which file of a version to take, its SHA-1 and size, its required dependencies.
// Pure functions over the JSON; nothing here talks to the network.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

// True when (no game version is asked for, or the version lists it) and likewise for the loader.
bool version_fits(const json& version, const std::optional<std::string>& game_version,
                  const std::optional<std::string>& loader);
// The first fitting version of a newest-first list, or no value.
std::optional<json> first_fitting_version(const json& versions, const std::optional<std::string>& game_version,
                                          const std::optional<std::string>& loader);

struct VersionFile {
    std::string url;
    std::string filename;  // the last path component of the answer's name; never empty
    std::optional<std::string> sha1;  // lower-case hex when the answer gave a well-formed one
    std::optional<std::uint64_t> size;
};
// The version's primary file, else its first usable one; no value when it has none.
std::optional<VersionFile> pick_version_file(const json& version);

struct RequiredDependency {
    std::optional<std::string> project_id;
    std::optional<std::string> version_id;
};
// The dependencies marked "required" that name a project or a version.
std::vector<RequiredDependency> required_dependencies(const json& version);

}  // namespace quelt
