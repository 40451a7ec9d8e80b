/*
 * Picks usable facts out of version answers whose shape may be wrong. Each function checks types
 * as it goes and treats a missing or malformed member as absent, so one bad entry is passed over
 * and the rest still count. version_fits judges one version and first_fitting_version applies it
 * down a list; pick_version_file relies on read_file to accept or refuse each file. No state is
 * kept between calls.
 */
#include "engine/services/modrinth_versions.h"
#include "base/text/text.h"

#include <algorithm>
#include <cctype>

namespace quelt {

namespace {

// The match is exact: a version listing only "1.20.1" does not list "1.20". Elements that are not
// text are passed over.
bool lists(const json& version, const char* key, const std::string& wanted) {
    const json& values = member_or_null(version, key);
    if (!values.is_array()) return false;
    return std::any_of(values.begin(), values.end(), [&](const json& v) { return v.is_string() && v.get<std::string>() == wanted; });
}

// A digest that is not 40 hex digits counts as not given, so it is never handed on as something a
// file should match.
std::optional<std::string> well_formed_sha1(const json& file) {
    const std::string hex = ascii_lower(text_member(member_or_null(file, "hashes"), "sha1"));
    if (hex.size() != 40) return std::nullopt;
    // The cast matters: std::isxdigit is undefined for the negative values a plain char may hold.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return hex;
}

std::optional<VersionFile> read_file(const json& file) {
    if (!file.is_object()) return std::nullopt;
    VersionFile read;
    read.url = text_member(file, "url");
    std::string name = text_member(file, "filename");
    // Only the last component is ever used: a name is never a path into other folders.
    const auto cut = name.find_last_of("/\\");
    // "libs/sodium.jar" becomes "sodium.jar", while "libs/" leaves an empty name, which the next
    // test refuses.
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (read.url.empty() || name.empty() || name == "." || name == "..") return std::nullopt;
    read.filename = name;
    read.sha1 = well_formed_sha1(file);
    // A negative size stays unset, because the cast would turn -1 into 18446744073709551615. Zero
    // is kept as a real size.
    if (auto size = integer_member(file, "size"); size && *size >= 0) read.size = static_cast<std::uint64_t>(*size);
    return read;
}

std::optional<std::string> optional_text(const json& object, const char* key) {
    std::string text = text_member(object, key);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

bool version_fits(const json& version, const std::optional<std::string>& game_version,
                  const std::optional<std::string>& loader) {
    // Something that is not an object never fits, even when neither a game version nor a loader is
    // asked for.
    if (!version.is_object()) return false;
    if (game_version && !game_version->empty() && !lists(version, "game_versions", *game_version)) return false;
    if (loader && !loader->empty() && !lists(version, "loaders", *loader)) return false;
    return true;
}

std::optional<json> first_fitting_version(const json& versions, const std::optional<std::string>& game_version,
                                          const std::optional<std::string>& loader) {
    if (!versions.is_array()) return std::nullopt;
    // List order decides between several fitting versions, so the caller's newest-first order is
    // what makes the result the newest.
    for (const auto& version : versions)
        if (version_fits(version, game_version, loader)) return version;
    return std::nullopt;
}

std::optional<VersionFile> pick_version_file(const json& version) {
    const json& files = member_or_null(version, "files");
    if (!files.is_array()) return std::nullopt;
    // A file marked primary that read_file refuses does not end the search: the loop goes on, and
    // the second pass then takes the first readable file, marked or not.
    for (const auto& file : files)
        if (flag_member(file, "primary"))
            if (auto read = read_file(file)) return read;
    for (const auto& file : files)
        if (auto read = read_file(file)) return read;
    return std::nullopt;
}

std::vector<RequiredDependency> required_dependencies(const json& version) {
    std::vector<RequiredDependency> found;
    const json& dependencies = member_or_null(version, "dependencies");
    if (!dependencies.is_array()) return found;
    for (const auto& dependency : dependencies) {
        if (text_member(dependency, "dependency_type") != "required") continue;
        RequiredDependency wanted{optional_text(dependency, "project_id"), optional_text(dependency, "version_id")};
        // An entry with neither id gives nothing to look up and is dropped; one id is enough.
        if (wanted.project_id || wanted.version_id) found.push_back(wanted);
    }
    return found;
}

}  // namespace quelt
