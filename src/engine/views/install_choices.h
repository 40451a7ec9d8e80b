#pragma once
// What the install dialog shows for a choice: the loader versions in the order a player wants
// them, and the name it suggests for the new version. Pure: the dialog hands in the lists.
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "engine/catalogue/version.h"
#include "gamelib/mod_loader.h"

namespace quelt {

struct LoaderVersionOption {
    std::string version;  // what is installed
    std::string label;    // what the drop-down shows
    bool operator==(const LoaderVersionOption&) const = default;
};

// Stable versions first, newest first, then (with `unstable`, or when there is no stable one) the
// others, newest first. The recommended one is labelled `loader_version_recommended`, an unstable
// one `loader_version_unstable`.
std::vector<LoaderVersionOption> loader_version_options(const std::vector<gamelib::LoaderVersion>& published,
                                                        bool unstable, const TextLookup& texts);

// "Fabric 1.20.1" for a mod loader, "Minecraft 1.20.1" for the plain game, the pack's name
// for a pack; with " 2", " 3" ... added when a version already has that name or its folder.
std::string suggested_version_name(const std::string& kind_name, const std::string& choice, bool is_pack,
                                   const std::vector<Version>& records);

}  // namespace quelt
