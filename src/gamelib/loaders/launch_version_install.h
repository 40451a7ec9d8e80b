#pragma once
// Puts a loader's launch version in place: writes its JSON under versions/<id> and completes it
// with install_version. On any failure the folder is put back as it was, so no half-installed
// launch version is left that the launcher would count as installed.
#include <string>

#include "base/text/json_text.h"
#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

// `document` becomes versions/<id>/<id>.json with its "id" set to `id`; the versions it inherits
// from are installed with it, and with `with_runtime` the Java runtime it needs. Throws GameLibError.
void install_launch_version(const GameTree& tree, const std::string& id, json document,
                            const InstallCallbacks& callbacks, bool with_runtime = false);

}  // namespace quelt::gamelib
