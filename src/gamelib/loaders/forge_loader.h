#pragma once
// Forge and NeoForge: loaders published on a maven repository as installer jars. Versions come
// from the repository's maven-metadata.xml; installing runs the installer's profile headless.
// Build one with make_forge_loader() or make_neoforge_loader().
#include <memory>
#include <optional>
#include <string>

#include "gamelib/mod_loader.h"

namespace quelt::gamelib {

std::unique_ptr<ModLoader> make_forge_loader();
std::unique_ptr<ModLoader> make_neoforge_loader();

// The game version a NeoForge version is built for: "20.4.170-beta" is for 1.20.4, "21.0.3" for
// 1.21. No value for a version that does not follow that scheme.
std::optional<std::string> neoforge_game_version(const std::string& neoforge_version);

}  // namespace quelt::gamelib
