#pragma once
// Reading a CurseForge export's "manifest.json": loading and validating it (from the export
// archive or a loose file), the suggested version name, the mod loader it asks for and its
// list of mod files. Pure apart from reading the source file; the import installer builds on it.
// Usage: `auto loaded = load_manifest(path); auto loader = choose_mod_loader(loaded.manifest);`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt::packs {

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedManifest {
    json manifest;
    std::string source_kind;  // "zip" or "manifest"
};

// An archive's manifest is its member "manifest.json" at the root. Throws ManifestError with the
// user-facing message on every problem: a missing file, an unsupported extension, an archive
// without a root manifest, text that is not JSON, a failed rule.
LoadedManifest load_manifest(const std::filesystem::path& path);

// Throws ManifestError with the first rule the manifest breaks.
void validate_manifest(const json& manifest);

// The pack's name (or "CurseForge Modpack") plus its version unless the name already holds it.
std::string suggest_version_name(const json& manifest);

struct LoaderChoice {
    std::string loader_key;                       // "neoforge", "forge", "fabric", "quilt" or "minecraft"
    std::optional<std::string> requested_version;  // none: the loader's own choice
    std::optional<std::string> warning;            // set for a loader id this launcher cannot install
};

// The mod loader of the manifest's primary (else first) `modLoaders` entry.
LoaderChoice choose_mod_loader(const json& manifest);
// The same mapping for a bare id such as "fabric-0.16.9".
LoaderChoice map_loader_id(const std::string& loader_id);

struct ManifestFile {
    std::int64_t project_id = 0;
    std::int64_t file_id = 0;
};

struct ManifestFiles {
    std::vector<ManifestFile> files;  // required entries with usable ids, in manifest order
    size_t skipped = 0;               // entries with `required` exactly false
    std::vector<std::string> errors;  // "Invalid manifest file entry: {entry}"
};

ManifestFiles list_manifest_files(const json& manifest);

// The overrides folder's name ("overrides" by default), with backslashes as slashes and no
// leading or trailing slash; empty when the pack has none.
std::string overrides_folder(const json& manifest);

}  // namespace quelt::packs
