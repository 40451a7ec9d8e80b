#pragma once
// Writes a complete, self-consistent game world for the local mirror to serve: version
// manifest, a version JSON in the real format, libraries with natives and rules, an asset index
// with its objects, a Java runtime that runs this machine's Java, and the fake game as client.
#include <cstddef>
#include <filesystem>
#include <string>

#include "base/text/json_text.h"

namespace quelt::mirror {

struct GameWorldOptions {
    std::string version_id = "1.20.1";
    std::string type = "release";  // or "snapshot", as the manifest and the version JSON say
    size_t asset_count = 600;
    size_t plain_library_count = 36;  // on top of the native and platform-only libraries
    std::filesystem::path client_jar;  // empty: the fake game jar built with the project
    std::filesystem::path java_executable;  // empty: the first Java found on this machine
};

struct GameWorld {
    std::string version_id;
    std::string runtime_component;  // "java-runtime-gamma"
    std::string main_class;
    size_t library_count = 0;       // entries in the version JSON
    size_t asset_count = 0;
    // Endpoint overrides (keys of quelt::Endpoints) that point the launcher at this world.
    json endpoint_overrides;
};

// Fills `folder` with the world as it must be served from `base_url` ("http://127.0.0.1:port").
// URL paths equal file paths below `folder`. Throws std::runtime_error when no Java or no client
// jar can be found.
GameWorld build_game_world(const std::filesystem::path& folder, const std::string& base_url,
                           const GameWorldOptions& options = {});

}  // namespace quelt::mirror
