/*
 * Reads a jar's own description of itself into a ModMetadata. read_mod_metadata lists the
 * archive's members once, derives the loader set from every metadata file present, then parses
 * just the first file in the order of preference. The parsers work on text alone and throw on bad
 * input; read_mod_metadata is where those errors are caught and logged. The JSON kinds are parsed
 * here, while the TOML kinds go to parse_mods_toml together with the version found in the jar's
 * manifest.
 */
#include "engine/mods/mod_metadata.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/log/logger.h"
#include "base/text/json_text.h"
#include "engine/packs/archive_member.h"

namespace quelt {

namespace {

// Metadata files are a few kilobytes; a bigger claim is a broken or hostile jar.
constexpr std::uint64_t MAX_METADATA_BYTES = 1024 * 1024;

// Blank text has to return early, as substr would throw on npos. Otherwise both ends are cut and
// the middle is kept: "  a b\n" has first = 2 and last = 4, so 3 characters remain, "a b".
std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Old mod info files hold raw line breaks and tabs inside their strings, which JSON forbids.
// They are escaped here so those files read as their authors meant.
std::string escape_raw_controls_in_strings(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is copied unexamined, so an escaped quote does not
            // end the string and the second of two backslashes does not start a new escape.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            } else if (c == '\n') {
                out += "\\n";
                continue;
            } else if (c == '\r') {
                out += "\\r";
                continue;
            } else if (c == '\t') {
                out += "\\t";
                continue;
            }
        } else if (c == '"') {
            // Outside strings, line breaks and tabs are legal JSON whitespace, so they fall
            // through to the plain copy below.
            in_string = true;
        }
        out += c;
    }
    return out;
}

json parse_or_throw(std::string_view text, const char* what) {
    auto parsed = parse_json(text);
    if (!parsed) throw std::runtime_error(std::string(what) + " is not valid JSON");
    return *parsed;
}

std::vector<std::string> member_names(const std::filesystem::path& jar) {
    auto names = packs::archive_member_names(jar);
    // has() does a binary search, so its list must come sorted from here; the archive's own order
    // will not do.
    std::sort(names.begin(), names.end());
    return names;
}

bool has(const std::vector<std::string>& sorted, const char* name) {
    return std::binary_search(sorted.begin(), sorted.end(), std::string(name));
}

}  // namespace

ModMetadata parse_fabric_mod_json(std::string_view text) {
    const json doc = parse_or_throw(text, FABRIC_MOD_JSON);
    if (!doc.is_object()) throw std::runtime_error("fabric.mod.json is not an object");
    ModMetadata meta;
    meta.found = true;
    meta.source = FABRIC_MOD_JSON;
    meta.id = text_member(doc, "id");
    meta.name = text_member(doc, "name");
    meta.version = text_member(doc, "version");
    meta.description = text_member(doc, "description");
    // This is what the one file kind can load under; read_mod_metadata replaces it with the set
    // for the whole jar.
    meta.loaders = {"fabric", "quilt"};
    return meta;
}

ModMetadata parse_quilt_mod_json(std::string_view text) {
    const json doc = parse_or_throw(text, QUILT_MOD_JSON);
    const json& loader = member_or_null(doc, "quilt_loader");
    if (!loader.is_object()) throw std::runtime_error("quilt.mod.json has no quilt_loader object");
    const json& about = member_or_null(loader, "metadata");
    ModMetadata meta;
    meta.found = true;
    meta.source = QUILT_MOD_JSON;
    meta.id = text_member(loader, "id");
    meta.version = text_member(loader, "version");
    meta.name = text_member(about, "name");
    meta.description = text_member(about, "description");
    meta.loaders = {"quilt"};
    return meta;
}

ModMetadata parse_mcmod_info(std::string_view text) {
    const json doc = parse_or_throw(escape_raw_controls_in_strings(text), MCMOD_INFO);
    // The second format wraps the list: {"modListVersion": 2, "modList": [...]}.
    const json& list = doc.is_object() ? member_or_null(doc, "modList") : doc;
    ModMetadata meta;
    meta.found = true;
    meta.source = MCMOD_INFO;
    meta.loaders = {"forge"};
    // Only the first mod of the list is described. An empty list or another shape is no error:
    // found stays true and the text fields stay empty.
    if (list.is_array() && !list.empty() && list.front().is_object()) {
        const json& first = list.front();
        meta.id = text_member(first, "modid");
        meta.name = text_member(first, "name");
        meta.version = text_member(first, "version");
        meta.description = trim(text_member(first, "description"));
    }
    return meta;
}

std::string manifest_implementation_version(std::string_view manifest) {
    // Lines end in CRLF or LF; a line that starts with one space continues the one before.
    std::vector<std::string> lines;
    size_t start = 0;
    // The `<=` lets a text that ends in a line break yield one last empty line. Setting start to
    // end + 1 then passes the size and ends the loop, also when no line break was found.
    while (start <= manifest.size()) {
        size_t end = manifest.find('\n', start);
        if (end == std::string_view::npos) end = manifest.size();
        std::string line(manifest.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Joined before the search, since a long value may be split over lines:
        // "Implementation-Version: 1.2" followed by " .3" becomes one line and answers "1.2.3".
        // Just the one leading space is dropped.
        if (!line.empty() && line.front() == ' ' && !lines.empty()) {
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
        start = end + 1;
    }
    const std::string key = "Implementation-Version:";
    for (const auto& line : lines) {
        if (line.empty()) break;  // the main section ends; per-entry sections follow
        if (line.starts_with(key)) return trim(line.substr(key.size()));
    }
    return {};
}

bool fits_loader(const ModMetadata& meta, const std::string& loader_key) {
    // An empty set means nothing is known about the jar, which must not hide it. With {"fabric",
    // "quilt"}, the key "quilt" fits and "forge" does not.
    if (loader_key.empty() || meta.loaders.empty()) return true;
    return meta.loaders.count(loader_key) > 0;
}

ModMetadata read_mod_metadata(const std::filesystem::path& jar) {
    ModMetadata meta;
    try {
        const auto names = member_names(jar);
        std::set<std::string> loaders;
        if (has(names, FABRIC_MOD_JSON)) loaders.insert({"fabric", "quilt"});
        if (has(names, QUILT_MOD_JSON)) loaders.insert("quilt");
        if (has(names, MCMOD_INFO)) loaders.insert("forge");
        if (has(names, NEOFORGE_MODS_TOML)) loaders.insert("neoforge");
        if (has(names, FORGE_MODS_TOML)) loaders.insert({"forge", "neoforge"});
        // Stored before parsing so that a jar whose metadata text is broken still keeps its
        // loaders, although found stays false. It is stored again after parsing because each
        // parser's result replaces the whole of meta, with loaders for its own file kind alone.
        meta.loaders = loaders;
        auto read = [&](const char* member) { return packs::read_archive_member(jar, member, MAX_METADATA_BYTES); };
        // Run for the TOML kinds alone, which may refer to the jar's version. Without a manifest
        // it gives empty text, and parse_mods_toml then leaves the placeholder as it is.
        auto jar_version = [&] { return has(names, JAR_MANIFEST) ? manifest_implementation_version(read(JAR_MANIFEST)) : std::string(); };
        if (has(names, FABRIC_MOD_JSON)) {
            meta = parse_fabric_mod_json(read(FABRIC_MOD_JSON));
        } else if (has(names, QUILT_MOD_JSON)) {
            meta = parse_quilt_mod_json(read(QUILT_MOD_JSON));
        } else if (has(names, MCMOD_INFO)) {
            meta = parse_mcmod_info(read(MCMOD_INFO));
        } else if (has(names, NEOFORGE_MODS_TOML)) {
            meta = parse_mods_toml(read(NEOFORGE_MODS_TOML), jar_version());
            // parse_mods_toml names mods.toml as the source for both TOML kinds, so it is
            // corrected here.
            meta.source = NEOFORGE_MODS_TOML;
        } else if (has(names, FORGE_MODS_TOML)) {
            meta = parse_mods_toml(read(FORGE_MODS_TOML), jar_version());
        }
        meta.loaders = loaders;
    } catch (const std::exception& error) {
        Logger::debug("Failed to read mod metadata from " + jar.filename().string() + ": " + error.what());
    }
    return meta;
}

}  // namespace quelt
