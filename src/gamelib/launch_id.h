#pragma once
// How a mod loader's launch version is named, both ways. The loaders name what they install by
// it, pack installers predict it, and the integrity check reads the game version back out of it,
// so the scheme lives here once.
#include <string>

namespace quelt::gamelib {

// NeoForge's builds for this game version are published under the older Forge artifact, with the
// Forge installer's naming; later game versions have an artifact of their own.
bool neoforge_uses_forge_artifact(const std::string& game_version);

// "fabric-loader-0.16.9-1.20.1", "quilt-loader-0.27.1-1.20.1", "1.20.1-forge-47.3.0",
// "neoforge-21.1.77" ("1.20.1-forge-47.1.106" for NeoForge on 1.20.1, as its installer names it);
// the game version itself for any other loader id (plain game versions).
std::string launch_version_id(const std::string& loader_id, const std::string& game_version,
                              const std::string& loader_version);

// The game version a launch version stands on: "1.20.1" for the Fabric, Quilt and Forge examples
// above, and for a plain id the part before its first '-'. A NeoForge id names no game version;
// it gives the loader version ("21.1.77"), which is what the integrity check has always looked up.
std::string game_version_of_launch_id(const std::string& launch_id);

}  // namespace quelt::gamelib
