#include "demo_world.h"

#include <sys/socket.h>

#include <stdexcept>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"
#include "mirror_server.h"
#include "mod_world.h"

namespace quelt::mirror {
namespace {

const char* MANIFEST_PATH = "mc/game/version_manifest_v2.json";

int pick_free_port() {
    LoopbackServer probe;
    probe.start();
    return probe.port();
}

json read_manifest(const std::filesystem::path& folder) {
    const auto text = fs::read_file(folder / MANIFEST_PATH);
    const auto manifest = text ? parse_json_object(*text) : std::nullopt;
    if (!manifest || !manifest->contains("versions")) throw std::runtime_error("The game world wrote no version manifest");
    return *manifest;
}

}  // namespace

DemoWorld build_demo_world(const std::filesystem::path& folder, int port, const DemoWorldOptions& options) {
    if (options.game_versions.empty()) throw std::runtime_error("The demo world needs at least one game version");
    const std::string base_url = "http://127.0.0.1:" + std::to_string(port);
    std::filesystem::create_directories(folder);
    DemoWorld world;

    // Each game world writes a manifest naming only itself; the rest of its files are
    // content-addressed or identical between versions, so the worlds can share the folder.
    json releases = json::array(), snapshots = json::array();
    auto build_game = [&](const std::string& id, const std::string& type, json& listed) {
        GameWorldOptions game;
        game.version_id = id;
        game.type = type;
        game.asset_count = options.asset_count;
        game.plain_library_count = options.plain_library_count;
        world.games.push_back(build_game_world(folder, base_url, game));
        const json written = read_manifest(folder);
        for (const auto& entry : written["versions"]) listed.push_back(entry);
    };
    for (const auto& id : options.game_versions) build_game(id, "release", releases);
    for (const auto& id : options.snapshots) build_game(id, "snapshot", snapshots);
    json versions = snapshots;
    for (const auto& entry : releases) versions.push_back(entry);
    const std::string newest = options.game_versions.front();
    const std::string newest_snapshot = options.snapshots.empty() ? newest : options.snapshots.front();
    json manifest = {{"latest", {{"release", newest}, {"snapshot", newest_snapshot}}}, {"versions", versions}};
    fs::write_file_atomic(folder / MANIFEST_PATH, dump_json_file(manifest));

    world.loaders = build_loader_world(folder, base_url);
    // The packs pin loader versions the loader world publishes: a pin that does not exist fails.
    PackWorldOptions packs;
    packs.fabric_loader_version = world.loaders.fabric_pinned.loader_version;
    world.packs = build_pack_world(folder, base_url, packs);
    add_mod_world(world.packs);

    // Start from every service under the server, so nothing the worlds leave out reaches the
    // internet, then let the worlds say where their files really are.
    world.endpoints = endpoints_under(base_url, port);
    world.endpoints.apply(world.games.front().endpoint_overrides);
    world.endpoints.apply(world.loaders.endpoint_overrides);
    world.endpoints.apply(world.packs.endpoint_overrides);
    return world;
}

DemoMirror::DemoMirror(const std::filesystem::path& folder, int port, const DemoWorldOptions& options)
    : port_(port > 0 ? port : pick_free_port()), world_(build_demo_world(folder, port_, options)) {
    // The server library would share a taken port with whatever listens there (SO_REUSEPORT), so an
    // old mirror would answer half the requests with its own world: a taken port must fail.
    server_.server().set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });
    server_.serve_directory("/", folder);
    serve_loader_meta(server_, folder);
    add_pack_routes(server_, world_.packs);
    add_account_routes(server_, accounts_);
}

void DemoMirror::write_endpoints_file(const std::filesystem::path& file) const {
    fs::write_file_atomic(file, dump_json_file(world_.endpoints.to_json()) + "\n");
}

}  // namespace quelt::mirror
