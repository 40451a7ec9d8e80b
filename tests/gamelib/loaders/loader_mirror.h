#pragma once
// A loopback mirror with one game version and every loader world, the endpoints pointed at it
// while the object lives. Tests of the mod loaders install and launch against it.
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/endpoints.h"
#include "game_world.h"
#include "loader_world.h"
#include "loopback_server.h"

namespace quelt::gamelib::test_support {

// Every path the server was asked for, in order.
class RequestLog {
public:
    void record(const std::string& path) {
        const std::lock_guard lock(mutex_);
        paths_.push_back(path);
    }
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(paths_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

class LoaderMirror {
public:
    LoaderMirror(const std::filesystem::path& folder, const std::string& game_version, size_t assets = 3) {
        std::filesystem::create_directories(folder);
        server.server().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            requests.record(request.path);
        });
        server.serve_directory("/", folder);
        mirror::serve_loader_meta(server, folder);
        server.start();
        mirror::GameWorldOptions options;
        options.version_id = game_version;
        options.asset_count = assets;
        options.plain_library_count = 2;
        game = mirror::build_game_world(folder, server.base_url(), options);
        loaders = mirror::build_loader_world(folder, server.base_url());
        Endpoints pointed = saved_;
        pointed.apply(game.endpoint_overrides);
        pointed.apply(loaders.endpoint_overrides);
        set_endpoints(pointed);
    }
    ~LoaderMirror() { set_endpoints(saved_); }

    RequestLog requests;  // before the server: it records until the server has stopped
    mirror::LoopbackServer server;
    mirror::GameWorld game;
    mirror::LoaderWorld loaders;

private:
    Endpoints saved_ = endpoints();
};

}  // namespace quelt::gamelib::test_support
