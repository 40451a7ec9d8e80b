#pragma once
// Prepares the hand-over to a platform script: copies the script out of the resources into the
// update's private work folder and builds the argument list that starts it. The script waits for
// the launcher to end, puts the new build in place (keeping the old one until the new one has
// started) and starts it.
//
// The argument list is what runs; `command_text` (the nohup form on macOS and Linux) exists only
// for the log, so no path is ever read by a shell as part of a command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/updater/updater_setup.h"

namespace quelt {

struct HandOver {
    std::vector<std::string> argv;  // started as it is, in a new session
    std::string command_text;       // the same for the log
    std::filesystem::path script;   // the copied script
};

// Copies `source_name` from `script_root` into `work_dir` as `target_name` (or `source_name`),
// replacing a file of that name, keeping its times and permission bits; `make_executable` sets
// 0755. No value, logged, when the source is missing. Copying errors are thrown.
std::optional<std::filesystem::path> _copy_updater_asset(const std::filesystem::path& script_root,
                                                         const std::filesystem::path& work_dir,
                                                         const std::string& source_name,
                                                         const std::string& target_name = {},
                                                         bool make_executable = false);

// nohup "script" "arg1" "arg2" > /dev/null 2>&1 &   (for the log; never run by a shell)
std::string _format_nohup_command(const std::string& script_path, const std::vector<std::string>& arguments);

// Each takes the downloaded build and answers the hand-over, or no value after logging why.
std::optional<HandOver> apply_update_linux(const UpdaterSetup& setup, const std::filesystem::path& work_dir,
                                           const std::filesystem::path& new_binary_path);
std::optional<HandOver> apply_update_macos(const UpdaterSetup& setup, const std::filesystem::path& work_dir,
                                           const std::filesystem::path& new_binary_path);
std::optional<HandOver> apply_update_windows(const UpdaterSetup& setup, const std::filesystem::path& work_dir,
                                             const std::filesystem::path& new_binary_path);

// The ".app" bundle that holds `executable` (the nearest folder whose name ends in ".app").
std::optional<std::filesystem::path> enclosing_app_bundle(const std::filesystem::path& executable);

// The second line of "qvr_start_update.bat": call "script" "new build" "program" pid, with every
// "%" doubled so cmd reads no variable out of a path.
std::string windows_start_line(const std::filesystem::path& script, const std::filesystem::path& new_binary,
                               const std::filesystem::path& executable, long process_id);

}  // namespace quelt
