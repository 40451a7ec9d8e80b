#pragma once
// One loopback mirror serving the game world, every loader world and the modpack sources
// together, with the endpoints pointed at it while the object lives. The pack world asks for the
// loader versions the loader world publishes (Fabric pinned, Forge pinned for the CurseForge
// export), so installers can be checked for installing exactly what a pack asks for.
#include <filesystem>
#include <string>

#include "base/endpoints.h"
#include "game_world.h"
#include "loader_world.h"
#include "loopback_server.h"
#include "pack_world.h"

namespace quelt::test {

class PackMirror {
public:
    explicit PackMirror(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        server.serve_directory("/", folder);
        mirror::serve_loader_meta(server, folder);
        // The routes read `pack` as requests come, so they may go in before the world is built.
        mirror::add_pack_routes(server, pack);
        server.start();
        mirror::GameWorldOptions game_options;
        game_options.version_id = "1.20.1";
        game_options.asset_count = 3;
        game_options.plain_library_count = 2;
        game = mirror::build_game_world(folder, server.base_url(), game_options);
        loaders = mirror::build_loader_world(folder, server.base_url());
        mirror::PackWorldOptions pack_options;
        pack_options.game_version = game.version_id;
        pack_options.fabric_loader_version = loaders.fabric_pinned.loader_version;
        pack_options.curseforge_loader_id = "forge-" + loaders.forge_pinned.loader_version;
        pack = mirror::build_pack_world(folder, server.base_url(), pack_options);
        Endpoints pointed = saved_;
        pointed.apply(game.endpoint_overrides);
        pointed.apply(loaders.endpoint_overrides);
        pointed.apply(pack.endpoint_overrides);
        set_endpoints(pointed);
    }
    ~PackMirror() {
        server.stop();  // before the worlds its routes read go away
        set_endpoints(saved_);
    }

    mirror::LoopbackServer server;
    mirror::GameWorld game;
    mirror::LoaderWorld loaders;
    mirror::PackWorld pack;

private:
    Endpoints saved_ = endpoints();
};

}  // namespace quelt::test
