#pragma once
// Installs a Forge-style installer jar that has already been unpacked: reads its install
// profile (the processor format of game 1.13 and newer, or the older "versionInfo" format),
// puts the libraries in place, runs the client processors and writes the launch version last.
#include <filesystem>
#include <string>

#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

struct InstallerJob {
    GameTree tree{""};
    std::string mc_version;            // installed already: its jar is the processors' input
    std::string launch_id;             // the name the launch version is written under
    std::filesystem::path installer;   // the installer jar itself ({INSTALLER})
    std::filesystem::path unpacked;    // its members, unpacked
    std::filesystem::path work;        // a scratch folder that is removed afterwards
    std::string java;                  // runs the processors
    InstallCallbacks callbacks;
};

// Throws GameLibError; the launch version is only written when every step passed.
void install_from_installer(const InstallerJob& job);

}  // namespace quelt::gamelib
