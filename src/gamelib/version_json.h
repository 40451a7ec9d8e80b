#pragma once
// Reads an installed version's JSON and folds in the versions it builds on ("inheritsFrom"),
// giving the one document that installs and launch commands work from.
#include <functional>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "gamelib/game_tree.h"

namespace quelt::gamelib {

struct ResolvedVersion {
    json merged;                    // the launch version with its parents folded in
    std::vector<std::string> chain;  // the launch version first, then each parent
};

// Folds `child` onto `parent`: the child's members win, its libraries come first and replace
// the parent's entry for the same library, and argument lists are joined parent first.
json merge_version(const json& child, const json& parent);

// Parses versions/<id>/<id>.json; throws GameLibError when missing, broken or not an object.
json read_version_json(const GameTree& tree, const std::string& id);

// Reads `id` and every version it inherits from. Throws GameLibError for a missing parent or a
// loop in the chain.
ResolvedVersion resolve_version(const GameTree& tree, const std::string& id);
// The same, with each document of the chain answered by `read` (an install resolves versions
// whose JSON is not in place yet).
ResolvedVersion resolve_version_with(const std::function<json(const std::string& id)>& read, const std::string& id);

}  // namespace quelt::gamelib
