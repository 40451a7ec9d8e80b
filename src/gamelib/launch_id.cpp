/*
 * Builds launch version ids from a loader, a game version and a loader version, and reads the game
 * version back out of such an id. Both directions share the constants below, so changing one
 * alters naming and parsing together.
 */
#include "gamelib/launch_id.h"

#include <algorithm>
#include <string_view>

namespace quelt::gamelib {

namespace {

constexpr std::string_view FABRIC_PREFIX = "fabric-loader-";
constexpr std::string_view QUILT_PREFIX = "quilt-loader-";
constexpr std::string_view FORGE_INFIX = "-forge-";
constexpr std::string_view NEOFORGE_PREFIX = "neoforge-";

}  // namespace

bool neoforge_uses_forge_artifact(const std::string& game_version) { return game_version == "1.20.1"; }

std::string launch_version_id(const std::string& loader_id, const std::string& game_version,
                              const std::string& loader_version) {
    if (loader_id == "fabric") return std::string(FABRIC_PREFIX) + loader_version + "-" + game_version;
    if (loader_id == "quilt") return std::string(QUILT_PREFIX) + loader_version + "-" + game_version;
    // Has to come before the plain NeoForge case, which would otherwise also catch 1.20.1.
    if (loader_id == "forge" || (loader_id == "neoforge" && neoforge_uses_forge_artifact(game_version)))
        return game_version + std::string(FORGE_INFIX) + loader_version;
    if (loader_id == "neoforge") return std::string(NEOFORGE_PREFIX) + loader_version;
    return game_version;
}

std::string game_version_of_launch_id(const std::string& launch_id) {
    // The game version is the last part only when a loader version sits before it.
    if (launch_id.starts_with(FABRIC_PREFIX) || launch_id.starts_with(QUILT_PREFIX)) {
        // "fabric-loader-0.16.9-1.20.1" has three dashes and gives "1.20.1".
        if (std::count(launch_id.begin(), launch_id.end(), '-') >= 3) return launch_id.substr(launch_id.rfind('-') + 1);
    }
    // The leading dash of the infix keeps "neoforge-21.1.77" from matching here.
    if (const auto at = launch_id.find(FORGE_INFIX); at != std::string::npos) return launch_id.substr(0, at);
    if (launch_id.starts_with(NEOFORGE_PREFIX)) return launch_id.substr(NEOFORGE_PREFIX.size());
    // Without a dash, find gives npos and substr returns the whole id.
    return launch_id.substr(0, launch_id.find('-'));
}

}  // namespace quelt::gamelib
