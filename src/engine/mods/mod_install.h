#pragma once
// Installing a mod from Modrinth into a version's mods folder together with the mods it
// requires: plan_mod_install asks Modrinth which files are needed (the newest version that fits
// the game version and loader, then its required dependencies, skipping mods already present),
// install_planned_mods fetches them all, each checked against Modrinth's SHA-1, whole or not at
// all. Both block; run them on a worker.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/sync/busy_keys.h"
#include "base/text/json_text.h"
#include "engine/mods/mod_list.h"
#include "engine/services/modrinth_versions.h"

namespace quelt {

class ModInstallError : public std::runtime_error {
public:
    enum class Kind { NoCompatibleVersion, NoFile, Failed, Busy };
    ModInstallError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct PlannedMod {
    std::string project_id;
    std::string title;
    json version;
    VersionFile file;
};

struct ModInstallPlan {
    std::vector<PlannedMod> mods;      // the chosen mod first, then the dependencies it brings
    std::vector<std::string> present;  // titles of required mods that are installed already
    std::vector<std::string> added_titles() const;  // the dependencies' titles
};

struct ModTarget {
    std::optional<std::string> game_version;
    std::optional<std::string> loader;
};

// One mod install at a time per mods folder: two at once would each judge the folder without the
// other's files and could replace what the other just wrote. Answers the claim on `mods_dir`,
// held until the install ends; throws ModInstallError(Busy) while another install holds it.
std::shared_ptr<BusyKeys::Claim> claim_mod_install(const std::filesystem::path& mods_dir);

// Throws ModInstallError (NoCompatibleVersion, NoFile; Failed when the required mods nest deeper
// than 8 levels, number more than 64 or take more than 150 look-ups) or ModrinthError. With
// `version_id`, that version of the project is taken instead of the newest; it must still fit the
// target.
ModInstallPlan plan_mod_install(const std::string& project_id, const std::string& title, const ModTarget& target,
                                const std::vector<ModEntry>& installed, const std::filesystem::path& mods_dir,
                                const std::optional<std::string>& version_id = std::nullopt);

// Fetches every planned file into `mods_dir` (a file of the same name is replaced). A file
// without a SHA-1, one that fails its check or cannot be fetched fails the whole install, and the
// files this call added are taken away again. Answers the paths written.
std::vector<std::filesystem::path> install_planned_mods(const ModInstallPlan& plan, const std::filesystem::path& mods_dir);

// Whether one of `installed` (or a file in `mods_dir`) is this project: by metadata id against
// the project id or slug, by name against the title (letter case aside), or by file name.
bool mod_present(const std::vector<ModEntry>& installed, const std::filesystem::path& mods_dir,
                 const std::string& project_id, const std::string& slug, const std::string& title,
                 const std::string& filename = {});

}  // namespace quelt
