#pragma once
// The Modrinth side of the mirror with the mod world added (pages of mods, dependencies, updates,
// a tampered file), with the Modrinth endpoint pointed at it while the object lives.
#include <filesystem>

#include "base/endpoints.h"
#include "loopback_server.h"
#include "mod_world.h"
#include "pack_world.h"

namespace quelt::test {

class ModMirror {
public:
    explicit ModMirror(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        server.serve_directory("/", folder);
        mirror::add_pack_routes(server, world);
        server.start();
        world = mirror::build_pack_world(folder, server.base_url());
        mirror::add_mod_world(world);
        Endpoints pointed = saved_;
        pointed.apply(world.endpoint_overrides);
        set_endpoints(pointed);
    }
    ~ModMirror() {
        server.stop();
        set_endpoints(saved_);
    }

    mirror::LoopbackServer server;
    mirror::PackWorld world;

private:
    Endpoints saved_ = endpoints();
};

}  // namespace quelt::test
