#pragma once
// The checks and records of the two modpack dialogs, without widgets: the version choices of a
// Modrinth pack, what the install and import buttons refuse (as the text key to show), and the
// catalogue records they hand to the installers.
#include <optional>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "engine/catalogue/version.h"

namespace quelt {

struct PackVersionOption {
    std::string key;   // the Modrinth version id
    std::string text;  // "1.2.0 (1.20.1, 1.20.2)"
};

// One option per version of the answer, in its order (newest first).
std::vector<PackVersionOption> pack_version_options(const json& versions);

// The text key of the first refusal, or no value when the install may go on. `name` is taken
// trimmed; the key is checked too, since two names may share one folder.
std::optional<std::string> modrinth_install_refusal(const std::string& name, const std::vector<Version>& catalogue,
                                                    const json& versions, const std::string& selected_version);
std::optional<std::string> curseforge_import_refusal(const std::string& name, const std::vector<Version>& catalogue,
                                                     const std::string& source_path);

// The record a Modrinth pack install starts from: keyed by the user's name (so a second install
// of the same pack gets a folder of its own), with the project id in `id`.
Version modrinth_pack_record(const std::string& name, const json& version, const std::string& icon_url);
Version curseforge_pack_record(const std::string& name, const json& manifest, const std::string& source_path,
                               const std::string& source_kind);

// The record a Modrinth pack file from disk installs as: keyed by `name`, the pack's own
// `versionId` as its version, the file in its options for the installer to read.
Version local_mrpack_record(const std::string& name, const std::string& pack_version_id, const std::string& file);

std::string trimmed(const std::string& text);

}  // namespace quelt
