#pragma once
// Installs one version of a Modrinth modpack: fetches its ".mrpack", copies the overrides (the
// shared ones, then the client's), fetches every listed file a client uses, installs the game or
// the pack's mod loader and turns the record into an ordinary mod-loader version. Any file that
// cannot be fetched whole fails the install, and the record is then not saved. Get it from the
// Launcher as "modrinth"; the record carries the project id in `id` and the Modrinth version id
// in `version`, or a pack file on disk in its options (LOCAL_PACK_OPTION).
#include "engine/install/base_loader.h"

namespace quelt {

class ModrinthLoader : public BaseLoader {
public:
    using BaseLoader::BaseLoader;

    static constexpr int FILE_WORKERS = 6;
    // An option of the record naming a ".mrpack" file on disk to install instead of a Modrinth
    // version; it is dropped from the record once the pack is installed.
    static constexpr const char* LOCAL_PACK_OPTION = "mrpack_file";

    std::string get_id() const override { return "modrinth"; }
    std::string get_name() const override { return "Modrinth"; }
    // `loader_version` is not used: the pack's index names the loader version.
    void install(Version& record, const Completion& on_done = {},
                 const std::optional<std::string>& java_path = std::nullopt,
                 const std::optional<std::string>& loader_version = std::nullopt) override;
    // Packs are chosen on the modpacks page, so the plain install dialog gets nothing here.
    std::vector<std::string> versions() const override { return {}; }
};

}  // namespace quelt
