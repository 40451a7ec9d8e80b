#pragma once
// The published version list (version manifest v2) and fetching a version's JSON from it.
// Addresses come from the endpoint table, so tests and the mirror can point elsewhere.
#include <optional>
#include <string>

#include "base/text/json_text.h"
#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

// The "versions" array of the manifest: entries with id, type, url, sha1, releaseTime.
// Throws GameLibError when the list cannot be fetched or read.
json fetch_version_list();

// Downloads the JSON of version `id` from the version list, checked against its SHA-1, to the
// version's pending place (GameTree::version_json_pending). Throws GameLibError for an id the list
// does not know.
void download_version_json(const GameTree& tree, const std::string& id, const InstallCallbacks& callbacks);

}  // namespace quelt::gamelib
