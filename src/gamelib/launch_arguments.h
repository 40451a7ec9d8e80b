#pragma once
// Builds the command line that starts an installed version: Java, JVM options, classpath, main
// class and game arguments. A pure function of its inputs; nothing here touches the disk.
#include <filesystem>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// How the version's asset index wants its files laid out ("virtual", "map_to_resources").
enum class AssetLayout { Objects, Virtual, MapToResources };

// Memory settings used when the user gives no JVM arguments and the version suggests none.
inline const std::vector<std::string> DEFAULT_JVM_ARGUMENTS = {"-Xmx2G"};

struct LaunchInput {
    json version;                        // merged version JSON (inheritsFrom folded in)
    std::string launch_id;               // the folder under versions that is started
    json options = json::object();       // launch options (username, uuid, token, ...)
    Platform platform;
    std::filesystem::path minecraft_dir;  // the game tree's root
    std::string java_executable;          // used when options carry no executablePath
    AssetLayout asset_layout = AssetLayout::Objects;
};

// Launch options read (camel case): username, uuid, token, userType, versionType, executablePath,
// jvmArguments (list or text), gameDirectory, nativesDirectory, launcherName, launcherVersion,
// server, port, demo, customResolution, resolutionWidth, resolutionHeight, clientId, xuid,
// quickPlayPath, quickPlaySingleplayer, quickPlayMultiplayer, quickPlayRealms.
// Custom jvmArguments replace the defaults (the version's "default-user-jvm", else
// DEFAULT_JVM_ARGUMENTS); they never replace the version's own required JVM arguments.
std::vector<std::string> build_launch_command(const LaunchInput& input);

}  // namespace quelt::gamelib
