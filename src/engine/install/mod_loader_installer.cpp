/*
 * Runs a mod loader install through the base class and writes the outcome into the version record.
 * Whichever constructor is used, `loader` is fixed from then on, and the install, the id, the name
 * and the version list all draw on it.
 */
#include "engine/install/mod_loader_installer.h"

#include <stdexcept>

#include "engine/catalogue/version.h"
#include "base/log/logger.h"

namespace quelt {

// The call names BaseLoader because the override below reads `loader`, which is not yet
// initialised at this point.
ModLoaderInstaller::ModLoaderInstaller(const std::string& loader_name, RunContext* run)
    : BaseLoader(run), loader(BaseLoader::_get_mod_loader_instance(loader_name)) {}

ModLoaderInstaller::ModLoaderInstaller(std::shared_ptr<const gamelib::ModLoader> loader_object, RunContext* run)
    : BaseLoader(run), loader(std::move(loader_object)) {
    if (!loader) throw std::invalid_argument("A mod loader installer needs a mod loader");
}

// The held object answers for its own id, so a loader passed to the constructor is found by id
// without a lookup.
std::shared_ptr<const gamelib::ModLoader> ModLoaderInstaller::_get_mod_loader_instance(const std::string& loader_id) const {
    if (loader_id == loader->get_id()) return loader;
    return BaseLoader::_get_mod_loader_instance(loader_id);
}

void ModLoaderInstaller::install(Version& record, const Completion& on_done, const std::optional<std::string>& java_path,
                                 const std::optional<std::string>& loader_version) {
    within_install_session([&] {
        if (!record.version || record.version->empty())
            throw std::invalid_argument("Version " + record.name + " names no game version to install");
        const std::string mc_version = *record.version;
        Logger::info("Installing " + get_name() + " for Minecraft " + mc_version);
        auto [launch_version, installed_version] = _install_mod_loader(mc_version, get_id(), loader_version, java_path);

        std::optional<std::string> java = java_path;
        // An empty path counts as none given. If the fallback finds nothing either, executablePath
        // is stored as null.
        if (!java || java->empty()) java = get_version_java_path(mc_version);
        record.path = std::filesystem::absolute(get_game_path(record.version_id)).string();
        // Holds the launch version, not the loader's name. The record's fields change only after
        // the install has returned, so a throw from it leaves them as they were.
        record.loader = launch_version;
        record.loader_version = installed_version;
        record.client = get_name();
        record.options["executablePath"] = java ? json(*java) : json(nullptr);
        record.save();
        if (on_done) on_done();
    });
}

std::vector<std::string> ModLoaderInstaller::versions() const { return loader->get_minecraft_versions(true); }

}  // namespace quelt
