#pragma once
// Installs a game version with a mod loader (Fabric, Forge, NeoForge, Quilt) through the game
// library's loader of that name. Get the subclasses from the Launcher by registry id; building
// one throws when the library does not offer that loader.
#include <memory>

#include "engine/install/base_loader.h"

namespace quelt {

class ModLoaderInstaller : public BaseLoader {
public:
    // Asks the game library for the loader named `loader_name`.
    explicit ModLoaderInstaller(const std::string& loader_name, RunContext* run = nullptr);
    // With a loader object at hand (tests, other installers).
    explicit ModLoaderInstaller(std::shared_ptr<const gamelib::ModLoader> loader, RunContext* run = nullptr);

    std::string get_id() const override { return loader->get_id(); }
    std::string get_name() const override { return loader->get_name(); }
    void install(Version& record, const Completion& on_done = {},
                 const std::optional<std::string>& java_path = std::nullopt,
                 const std::optional<std::string>& loader_version = std::nullopt) override;
    // Game versions the loader supports, stable ones only.
    std::vector<std::string> versions() const override;
    bool takes_loader_version() const override { return true; }
    std::shared_ptr<const gamelib::ModLoader> _get_mod_loader_instance(const std::string& loader_id) const override;

    const std::shared_ptr<const gamelib::ModLoader> loader;
};

class FabricLoader : public ModLoaderInstaller {
public:
    explicit FabricLoader(RunContext* run = nullptr) : ModLoaderInstaller("fabric", run) {}
};

class ForgeLoader : public ModLoaderInstaller {
public:
    explicit ForgeLoader(RunContext* run = nullptr) : ModLoaderInstaller("forge", run) {}
};

class NeoForgeLoader : public ModLoaderInstaller {
public:
    explicit NeoForgeLoader(RunContext* run = nullptr) : ModLoaderInstaller("neoforge", run) {}
};

class QuiltLoader : public ModLoaderInstaller {
public:
    explicit QuiltLoader(RunContext* run = nullptr) : ModLoaderInstaller("quilt", run) {}
};

}  // namespace quelt
