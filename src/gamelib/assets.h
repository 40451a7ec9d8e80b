#pragma once
// A version's asset index and objects: what to fetch into assets/objects, and the copies that
// old indexes ask for ("virtual" and "map_to_resources" lay files out by their names).
#include <filesystem>
#include <string>
#include <vector>

#include "base/http/download_batch.h"
#include "base/text/json_text.h"
#include "gamelib/game_tree.h"
#include "gamelib/launch_arguments.h"

namespace quelt::gamelib {

// The objects of an index as download items under assets/objects, fetched from `resources_base`.
// Throws GameLibError for an index that is not an object list or names a malformed hash.
std::vector<http::DownloadItem> asset_object_items(const GameTree& tree, const json& index,
                                                   const std::string& resources_base);

AssetLayout asset_layout_of(const json& index);

// Copies every object to `folder`/<its name>, skipping copies already there with the right size.
// Names that would leave the folder are ignored. Throws GameLibError when a copy cannot be made
// (an object missing, a name used both as a file and as a folder).
void copy_assets_by_name(const GameTree& tree, const json& index, const std::filesystem::path& folder);

}  // namespace quelt::gamelib
