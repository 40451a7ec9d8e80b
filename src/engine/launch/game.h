#pragma once
// Starts one catalogue record as a game process: default profile, install-on-demand and repair,
// source sync, launch options, the library's command line, a detached process. Build one per
// launch (start_version does) and call start(record); the result's text is for the user.
#include <filesystem>
#include <optional>
#include <string>

#include "base/text/json_text.h"
#include "base/result.h"

namespace quelt {

class RunContext;
class Version;

class Game {
public:
    static constexpr int CLOSE_LAUNCHER_DELAY_SEC = 5;

    // Takes the run (required for a launch) and the game folder as it is now.
    explicit Game(RunContext* run);

    // Errors of the sync and of building the options (a record without `path`) reach the caller.
    Result start(Version& record);

    // Installs the launch version when missing, then checks and repairs it. Never throws.
    bool verify(Version& record);
    // Builds the command for the launch version and starts it detached. False when it could not.
    bool start_process(const std::string& launch_version, const std::string& mc_version, const json& options);

    // The registry id of the installer that checks a record: its `client` lower-cased when that
    // is a registry id, else "minecraft".
    static std::string installer_id_for(const std::optional<std::string>& client);

private:
    RunContext* run_;
    std::filesystem::path mc_dir_;
};

}  // namespace quelt
