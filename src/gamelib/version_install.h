#pragma once
// Installs a game version into a game directory: its JSON and those it inherits from, the client
// jar, libraries, natives, asset index and objects, and the logging configuration. Every file is
// checked by size and SHA-1; files already present and valid are not fetched again.
#include <string>

#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// With `with_runtime`, the Java runtime the version names is installed too, its files in the
// same download as the version's (unless it is installed already).
// Throws GameLibError on any failure; files that passed their checks stay, bad ones never land.
void install_version(const std::string& id, const GameTree& tree, const Platform& platform,
                     const InstallCallbacks& callbacks = {}, bool with_runtime = false);

}  // namespace quelt::gamelib
