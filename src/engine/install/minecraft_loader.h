#pragma once
// Installs a plain game version and gives its record a game folder. Get it from the Launcher
// under "minecraft"; its check before a launch stats the manifest, the jar and every library and
// native archive, and only when one is missing or broken runs the full check and repair.
#include "engine/install/base_loader.h"

namespace quelt {

class MinecraftLoader : public BaseLoader {
public:
    using BaseLoader::BaseLoader;

    std::string get_id() const override { return "minecraft"; }
    std::string get_name() const override { return "Minecraft"; }
    // The Java path and loader version are not used for a plain version.
    void install(Version& record, const Completion& on_done = {},
                 const std::optional<std::string>& java_path = std::nullopt,
                 const std::optional<std::string>& loader_version = std::nullopt) override;
    // Full releases, in the library's order.
    std::vector<std::string> versions() const override;
    bool verify_and_repair_version(const std::string& version_id,
                                   const std::optional<std::string>& mc_version = std::nullopt) override;
};

}  // namespace quelt
