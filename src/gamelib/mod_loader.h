#pragma once
// The mod loaders the game library can install (Fabric, Quilt, Forge, NeoForge): one object per
// loader id, from get_mod_loader(id). Each knows its versions, the name of the launch version it
// installs, and installs itself together with the base game version.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

// One published loader version as the install dialog offers it.
struct LoaderVersion {
    std::string version;
    bool stable = true;        // false for betas and pre-releases
    bool recommended = false;  // the build the loader's makers recommend for the game version
    bool operator==(const LoaderVersion&) const = default;
};

class ModLoader {
public:
    virtual ~ModLoader() = default;
    virtual std::string get_id() const = 0;    // "fabric"
    virtual std::string get_name() const = 0;  // "Fabric"
    // The newest loader version for a game version; throws GameLibError when there is none.
    virtual std::string get_latest_loader_version(const std::string& mc_version) const = 0;
    // The launch version name a game version and loader version install as.
    virtual std::string get_installed_version(const std::string& mc_version,
                                              const std::string& loader_version) const = 0;
    // Game versions the loader supports (stable ones only unless asked otherwise).
    virtual std::vector<std::string> get_minecraft_versions(bool stable_only = true) const = 0;
    // Loader versions published for a game version, newest first.
    virtual std::vector<std::string> get_loader_versions(const std::string& mc_version) const = 0;
    // The same list with what each entry is; loaders that know no more call every entry stable.
    virtual std::vector<LoaderVersion> list_loader_versions(const std::string& mc_version) const {
        std::vector<LoaderVersion> result;
        for (auto& version : get_loader_versions(mc_version)) result.push_back({std::move(version)});
        return result;
    }
    // Installs the loader version (and the base game version) into `minecraft_dir`. `java` runs
    // installer processors where the loader needs them. Throws GameLibError on failure and leaves
    // no launch version behind that would count as installed.
    virtual void install(const std::string& mc_version, const std::string& minecraft_dir,
                         const std::optional<std::string>& loader_version, const InstallCallbacks& callbacks,
                         const std::optional<std::string>& java) const = 0;
};

// Ids of the supported loaders: "fabric", "forge", "neoforge", "quilt".
std::vector<std::string> list_mod_loaders();
// The loader for an id; throws GameLibError for an id it does not know.
std::unique_ptr<ModLoader> get_mod_loader(const std::string& id);

}  // namespace quelt::gamelib
