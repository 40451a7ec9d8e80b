#pragma once
// Starts one catalogue record as a game process: default profile, install-on-demand and repair,
// source sync, launch options, the library's command line, a process of its own whose output
// goes to the run's file and which GameRuns watches. Build one per launch (start_version does)
// and call start(record); the result's text is for the user. A version whose game already runs
// (or is being started) is refused.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // Builds the command for the launch version and starts it as a run of the record start() was
    // given (of the launch version when called alone). False when it could not.
    bool start_process(const std::string& launch_version, const std::string& mc_version, const json& options);

    // The registry id of the installer that checks a record: its `client` lower-cased when that
    // is a registry id, else "minecraft".
    static std::string installer_id_for(const std::optional<std::string>& client);

private:
    // Opens the run's output file and starts the command as a watched run; answers its id.
    std::uint64_t start_run(const std::string& key, const std::vector<std::string>& command,
                            const std::filesystem::path& working_dir, const json& options);

    RunContext* run_;
    std::filesystem::path mc_dir_;
    std::string run_key_;
    std::string run_name_;
};

}  // namespace quelt
