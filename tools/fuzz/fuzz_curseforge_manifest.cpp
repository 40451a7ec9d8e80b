// Fuzzes a CurseForge export's "manifest.json" as the import reads it: loaded from a loose file
// and validated, then the version name, the mod loader, the file list and the overrides folder.
// Input: the manifest text. Only ManifestError may come out.
#include "engine/packs/curseforge_manifest.h"
#include "base/text/text.h"
#include "fuzz_support.h"

using namespace quelt;
using namespace quelt::packs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratch_dir() / "pack" / "manifest.json";
    fuzz::write_bytes(file, fuzz::as_text(data, size));
    LoadedManifest loaded;
    try {
        loaded = load_manifest(file);
    } catch (const ManifestError&) {
        return 0;
    }
    const json& manifest = loaded.manifest;
    // What the installer reads from a manifest that passed validation.
    if (trim_whitespace(manifest["minecraft"]["version"].get<std::string>()).empty())
        fuzz::fail("manifest without a game version was accepted");
    suggest_version_name(manifest);
    auto loader = choose_mod_loader(manifest);
    if (loader.loader_key.empty()) fuzz::fail("empty loader key");
    auto files = list_manifest_files(manifest);
    for (const auto& entry : files.files)
        if (entry.project_id <= 0 || entry.file_id <= 0) fuzz::fail("kept a file entry with an unusable id");
    auto folder = overrides_folder(manifest);
    if (!folder.empty() && (folder.front() == '/' || folder.back() == '/'))
        fuzz::fail("overrides folder keeps a leading or trailing slash: " + folder);
    return 0;
}
