#pragma once
// Every world of the mirror in one folder behind one loopback server: several game versions, the
// mod loaders and the modpack sources, so the launcher can be tried by hand without the internet.
// Usage: `DemoMirror demo(folder); demo.start(); demo.write_endpoints_file(file);` then start the
// launcher with QUELT_ENDPOINTS_FILE=file. Every endpoint, even those no world serves, points here.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account_world.h"
#include "base/endpoints.h"
#include "game_world.h"
#include "loader_world.h"
#include "loopback_server.h"
#include "pack_world.h"

namespace quelt::mirror {

struct DemoWorldOptions {
    // Newest first, as the manifest lists them; the loader and pack worlds expect "1.20.1" among them.
    std::vector<std::string> game_versions = {"1.20.4", "1.20.1", "1.19.4", "1.12.2"};
    // Listed before the releases, as the newest entries of a real manifest are.
    std::vector<std::string> snapshots = {"24w14a"};
    size_t asset_count = 300;
    size_t plain_library_count = 36;
};

struct DemoWorld {
    std::vector<GameWorld> games;  // in the order of DemoWorldOptions::game_versions, then the snapshots
    LoaderWorld loaders;
    PackWorld packs;
    Endpoints endpoints;  // every service pointed at the server, connectivity check included
};

// Writes the demo world below `folder` as served from 127.0.0.1:`port`, with one version manifest
// listing every game version. Throws std::runtime_error when no Java or a fake jar is missing.
DemoWorld build_demo_world(const std::filesystem::path& folder, int port, const DemoWorldOptions& options = {});

class DemoMirror {
public:
    // Builds the world and registers its routes; `port` 0 picks a free port now, because the
    // world's files hold their own addresses and must know it before the server starts.
    explicit DemoMirror(const std::filesystem::path& folder, int port = 0, const DemoWorldOptions& options = {});
    DemoMirror(const DemoMirror&) = delete;
    DemoMirror& operator=(const DemoMirror&) = delete;

    // Throws std::runtime_error when the port is taken.
    void start() { server_.start(port_); }
    void stop() { server_.stop(); }
    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const DemoWorld& world() const { return world_; }
    // Requests the server has answered for `path` ("/v2/version_files").
    size_t request_count(const std::string& path) const { return server_.request_count(path); }
    // The accounts that can sign in (the sign-in page lists them; device codes confirm the first).
    AccountWorld& accounts() { return *accounts_; }
    // The JSON overrides file the launcher reads from QUELT_ENDPOINTS_FILE.
    void write_endpoints_file(const std::filesystem::path& file) const;

private:
    int port_;
    DemoWorld world_;  // the routes refer to it: declared before the server so it outlives it
    std::shared_ptr<AccountWorld> accounts_ = std::make_shared<AccountWorld>();
    LoopbackServer server_;
};

}  // namespace quelt::mirror
