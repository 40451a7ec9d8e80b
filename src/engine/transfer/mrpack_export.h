#pragma once
// Writes an installed version as a Modrinth pack (".mrpack"), so another launcher or another
// machine can install it: mods, resource packs and shader packs that Modrinth publishes become
// download entries, everything else of the exported folders travels inside the archive under
// "overrides/". Blocks on one Modrinth request; run it on a worker.
// Usage: `auto result = export_mrpack(record, game_dir, "pack.mrpack", {.with_saves = true});`.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

class Version;

struct MrpackExportOptions {
    bool with_saves = false;        // worlds travel only when asked for
    std::string pack_version = "1.0.0";  // the index's `versionId`
};

struct MrpackExportResult {
    size_t download_entries = 0;
    size_t override_files = 0;
    // Modrinth could not be asked; the pack is still whole, with every file under overrides/.
    std::string lookup_error;
};

class MrpackExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folders and files of a game folder that an export takes, relative to it.
std::vector<std::string> exported_roots(bool with_saves);

// The index's `dependencies` for the record: the game version and its loader's key with the
// installed loader version. Throws MrpackExportError when either is unknown.
json mrpack_dependencies(const Version& record);

// Writes the pack of `record`, whose game folder is `game_dir`, to `out`. Throws
// MrpackExportError (or fs::ZipError) when it cannot; `out` is then as it was.
MrpackExportResult export_mrpack(const Version& record, const std::filesystem::path& game_dir,
                                 const std::filesystem::path& out, const MrpackExportOptions& options = {});

}  // namespace quelt
