#pragma once
// The mod loaders' side of the mirror: Fabric and Quilt metadata answers in their real formats,
// and Forge and NeoForge maven folders with installer jars whose processor is real Java. Build it
// into the folder that also holds the game world; serve_loader_meta() answers the metadata.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "loopback_server.h"

namespace quelt::mirror {

// What a test may expect after installing one loader version and launching it.
struct LoaderRelease {
    std::string game_version;
    std::string loader_version;
    std::string launch_id;                 // the installed version's name
    std::string main_class;                // the loader's entry point the fake game reports
    std::vector<std::string> library_files;  // file names the launch classpath must hold
};

struct LoaderWorld {
    // The version each loader installs when none is asked for, by loader id.
    std::map<std::string, LoaderRelease> latest;
    // Published versions that install too, but are not the newest.
    LoaderRelease fabric_pinned, quilt_pinned, forge_pinned, legacy_forge;
    // NeoForge for 1.20.1, published under the older "net.neoforged:forge" artifact.
    LoaderRelease neoforge_on_forge_artifact;
    // Forge versions for the latest game version whose installer is broken on purpose.
    std::string forge_failing_processor;  // the processor exits with an error
    std::string forge_wrong_output;       // the profile declares another checksum for the output
    std::string neoforge_without_installer;  // listed in the metadata, installer missing
    json endpoint_overrides;  // keys of quelt::Endpoints
};

// Writes the loader world below `folder`, as served from `base_url`. Loader releases are built
// for the game versions "1.20.1" (Fabric, Quilt, Forge, NeoForge's older artifact), "1.20.4"
// (NeoForge) and "1.12.2"
// (Forge's older installer format). Throws std::runtime_error when the fake jars are missing.
LoaderWorld build_loader_world(const std::filesystem::path& folder, const std::string& base_url);

// Registers the Fabric and Quilt metadata routes on `server` (before it starts).
void serve_loader_meta(LoopbackServer& server, const std::filesystem::path& folder);

}  // namespace quelt::mirror
