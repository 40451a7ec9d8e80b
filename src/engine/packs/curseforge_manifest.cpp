/*
 * Turns a CurseForge manifest, loose or packed in a zip, into checked JSON and answers questions
 * about it. Loading picks the source by file extension, parses the text and validates it before
 * handing it over; zip, parse and file system errors come out as ManifestError. The query
 * functions then take that JSON, share no state and can run in any order. They look values up
 * through one helper that yields null for whatever is absent, so an odd shape leads to a default
 * instead of an exception.
 */
#include "engine/packs/curseforge_manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/fs/atomic_file.h"
#include "base/fs/zip_extract.h"
#include "engine/packs/archive_member.h"
#include "base/text/text.h"

namespace quelt::packs {

namespace {

// Texts as they are, other values as their JSON text, so a pack version of 3 reads "3".
std::string text_of(const json& value) {
    // Null gives an empty text, which callers treat the same as a blank value.
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// Looks before it indexes, because indexing a const json with an absent key is undefined
// behaviour. The result refers into `object` or to one shared null, so lookups can be chained, but
// `object` must outlive the reference.
const json& member(const json& object, const char* key) {
    static const json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}

json parse_manifest_text(const std::string& text) {
    // The depth check runs before the parser, so such a text is refused without being parsed.
    if (json_nesting_too_deep(text))
        throw ManifestError("manifest.json is not valid JSON: nested too deeply");
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        throw ManifestError(std::string("manifest.json is not valid JSON: ") + error.what());
    }
}

// Only the manifest at the archive's root describes the export; one in a sub-folder belongs to
// something the pack carries.
json manifest_from_archive(const std::filesystem::path& path) {
    // The whole stored name is compared, so "Manifest.JSON" matches and "overrides/manifest.json"
    // does not. The name goes to the reader as stored, because that lookup is exact. The first
    // match in archive order wins, and a ManifestError from parsing passes through this handler
    // unchanged.
    try {
        for (const auto& name : archive_member_names(path))
            if (ascii_lower(name) == "manifest.json") return parse_manifest_text(read_archive_member(path, name));
    } catch (const fs::ZipError& error) {
        throw ManifestError(error.what());
    }
    throw ManifestError("manifest.json not found in the archive");
}

// Whole numbers, or texts of digits; anything else (booleans included) is unusable.
std::optional<std::int64_t> whole_number(const json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 9e15 a double still holds every whole number exactly (the limit is 2^53, about
        // 9.007e15), and the bound also keeps infinity away from the cast. 3.0 gives 3, while 3.5
        // gives nothing.
        if (std::trunc(number) == number && std::abs(number) < 9e15) return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string digits = trim_whitespace(value.get<std::string>());
    // Eighteen digits always fit in 64 signed bits, so stoll cannot overflow. A sign is not a
    // digit, which makes "-5" unusable.
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return std::nullopt;
    return std::stoll(digits);
}

}  // namespace

// Checks run from the outside in, and the first broken rule is the one reported. The game version
// has to be a non-blank text; a bare number is refused.
void validate_manifest(const json& manifest) {
    if (!manifest.is_object()) throw ManifestError("manifest.json has invalid format");
    const json& minecraft = member(manifest, "minecraft");
    if (!minecraft.is_object()) throw ManifestError("manifest.json missing 'minecraft' section");
    const json& version = member(minecraft, "version");
    if (!version.is_string() || trim_whitespace(version.get<std::string>()).empty())
        throw ManifestError("manifest.json missing Minecraft version");
    const json& files = member(manifest, "files");
    // A manifest without `files` passes and later yields an empty list.
    if (!files.is_null() && !files.is_array()) throw ManifestError("manifest.json has invalid 'files' section");
}

LoadedManifest load_manifest(const std::filesystem::path& path) {
    std::error_code ignored;
    // With the error code given, a failing check throws nothing and is reported as a missing file.
    if (!std::filesystem::exists(path, ignored)) throw ManifestError("File not found: " + path.string());
    const std::string extension = ascii_lower(path.extension().string());
    LoadedManifest loaded;
    if (extension == ".zip") {
        loaded = {manifest_from_archive(path), "zip"};
    } else if (extension == ".json") {
        std::optional<std::string> text;
        try {
            text = fs::read_file(path);
        } catch (const std::filesystem::filesystem_error& error) {
            throw ManifestError(error.what());
        }
        if (!text) throw ManifestError("File not found: " + path.string());
        loaded = {parse_manifest_text(*text), "manifest"};
    } else {
        throw ManifestError("Only .zip archives and .json manifest files are supported");
    }
    // Both sources pass the same rules here, so no caller receives an unvalidated manifest.
    validate_manifest(loaded.manifest);
    return loaded;
}

std::string suggest_version_name(const json& manifest) {
    std::string name = trim_whitespace(text_of(member(manifest, "name")));
    if (name.empty()) name = "CurseForge Modpack";
    const std::string version = trim_whitespace(text_of(member(manifest, "version")));
    // The comparison ignores case. "Sky Pack" with version "1.4" becomes "Sky Pack 1.4", while
    // "Sky Pack 1.4" stays as it is.
    if (!version.empty() && ascii_lower(name).find(ascii_lower(version)) == std::string::npos) name += " " + version;
    return name;
}

// Matching uses the lower-cased key, but the version is cut from `id` so that it keeps its case.
// Lower-casing ASCII does not change the length, so the prefix size fits both texts.
LoaderChoice map_loader_id(const std::string& loader_id) {
    const std::string id = trim_whitespace(loader_id);
    const std::string key = ascii_lower(id);
    // No id at all means vanilla without a warning, unlike an unknown id further down.
    if (key.empty()) return {"minecraft", std::nullopt, std::nullopt};
    struct Prefix {
        const char* prefix;
        const char* loader_key;
    };
    // Order matters: the longer prefix of a loader stands before the shorter one. Otherwise
    // "fabric-loader-0.16.9" would match "fabric-" and ask for version "loader-0.16.9".
    static const Prefix PREFIXES[] = {{"neoforge-", "neoforge"},    {"forge-", "forge"},  {"fabric-loader-", "fabric"},
                                      {"fabric-", "fabric"},        {"quilt-loader-", "quilt"}, {"quilt-", "quilt"}};
    static const Prefix BARE[] = {{"forge", "forge"},          {"neoforge", "neoforge"}, {"fabric", "fabric"},
                                  {"quilt", "quilt"},          {"fabric-loader", "fabric"}, {"quilt-loader", "quilt"}};
    // Bare names go first, or "fabric-loader" would match the prefix "fabric-" and yield the
    // version "loader".
    for (const auto& bare : BARE)
        if (key == bare.prefix) return {bare.loader_key, std::nullopt, std::nullopt};
    for (const auto& entry : PREFIXES) {
        const std::string prefix = entry.prefix;
        if (!key.starts_with(prefix)) continue;
        const std::string rest = trim_whitespace(id.substr(prefix.size()));
        // A prefix with nothing behind it, such as "forge-", counts as no requested version.
        return {entry.loader_key, rest.empty() ? std::nullopt : std::optional(rest), std::nullopt};
    }
    return {"minecraft", std::nullopt,
            "Unsupported loader id '" + id + "' in CurseForge manifest, using vanilla"};
}

LoaderChoice choose_mod_loader(const json& manifest) {
    const json& loaders = member(member(manifest, "minecraft"), "modLoaders");
    if (!loaders.is_array()) return {"minecraft", std::nullopt, std::nullopt};
    // Points into `manifest`, which stays unchanged here, so the entry need not be copied.
    const json* chosen = nullptr;
    for (const auto& entry : loaders) {
        if (!entry.is_object()) continue;
        if (chosen == nullptr) chosen = &entry;
        // Only the JSON value true counts, not 1 or "true". The first such entry ends the search;
        // without one, the first object in the list stays chosen.
        if (member(entry, "primary") == true) {
            chosen = &entry;
            break;
        }
    }
    if (chosen == nullptr) return {"minecraft", std::nullopt, std::nullopt};
    const json& id = member(*chosen, "id");
    return map_loader_id(id.is_string() ? id.get<std::string>() : "");
}

ManifestFiles list_manifest_files(const json& manifest) {
    ManifestFiles result;
    const json& files = member(manifest, "files");
    if (!files.is_array()) return result;
    for (const auto& entry : files) {
        if (!entry.is_object()) continue;
        // Tested before the ids, so an optional entry with bad ids counts as skipped and not as an
        // error. A missing `required` is null, which does not equal false, so the entry is kept.
        if (member(entry, "required") == false) {
            ++result.skipped;
            continue;
        }
        const auto project_id = whole_number(member(entry, "projectID"));
        const auto file_id = whole_number(member(entry, "fileID"));
        // Bad ids are collected rather than thrown, so the remaining entries are still listed.
        if (!project_id || !file_id || *project_id <= 0 || *file_id <= 0) {
            result.errors.push_back("Invalid manifest file entry: " + entry.dump());
            continue;
        }
        result.files.push_back({*project_id, *file_id});
    }
    return result;
}

std::string overrides_folder(const json& manifest) {
    const json& value = member(manifest, "overrides");
    // Only a missing or null value gets the default; an explicit empty text stays empty.
    std::string folder = value.is_null() ? "overrides" : trim_whitespace(text_of(value));
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const auto first = folder.find_first_not_of('/');
    if (first == std::string::npos) return "";
    // "/overrides/" has its first kept character at 1 and its last at 9, so 9 characters remain.
    // Slashes inside the name are kept.
    return folder.substr(first, folder.find_last_not_of('/') - first + 1);
}

}  // namespace quelt::packs
