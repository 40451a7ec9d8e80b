#pragma once
// Keeps the launcher itself up to date: asks the update server for the newest version, fetches
// the build for this platform (checked against its published SHA-256), prepares the hand-over
// script and starts it while the launcher closes. Every step blocks and runs off the GUI thread;
// the window asks the user between them.
//
// Usage:
//   AutoUpdater updater(UpdaterSetup::for_running_launcher(packaged), &window_control);
//   if (auto info = updater.check_for_updates())              // ask: update to info->version?
//     if (auto got = updater.download_update(*info, progress); got.file)
//       if (auto handover = updater.prepare_update(*got.file))  // ask again
//         updater.execute_update(*handover);                     // starts the script, closes the window
//
// Files of an update (the build, the scripts) live in a private folder of their own below the
// system's temporary folder, made for this updater on first use; nothing is stored elsewhere.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/context/window_control.h"
#include "engine/updater/update_download.h"
#include "engine/updater/update_handover.h"
#include "engine/updater/update_record.h"
#include "engine/updater/updater_setup.h"

namespace quelt {

constexpr double UPDATE_CHECK_TIMEOUT_SEC = 5;

class AutoUpdater {
public:
    // `window` is closed by execute_update; none: nothing is closed (tests, the command line).
    explicit AutoUpdater(UpdaterSetup setup, WindowControl* window = nullptr);

    const UpdaterSetup& setup() const { return setup_; }

    // The update record when the server offers a newer version; no value when it does not, or
    // when the check fails (logged; the user sees nothing).
    std::optional<UpdateInfo> check_for_updates() const;

    // Fetches the build from the record's addresses in order (see download_update in
    // update_download.h); `progress` gets (bytes so far, total) when the size is known.
    UpdateDownload download_update(const UpdateInfo& info, const UpdateProgress& progress = {});

    // Why this launcher cannot replace its own program file, or no value when it can: a program
    // installed by the system (its folder is not writable) is updated by the package manager.
    std::optional<std::string> replace_blocker() const;

    // The hand-over for this platform, or no value after logging why (a development build, an
    // unsupported platform, a missing script, a program that cannot be replaced).
    std::optional<HandOver> prepare_update(const std::filesystem::path& new_binary_path);

    // Starts the hand-over detached from the launcher (new session, its output discarded), then
    // closes the window. False, logged, when the script could not be started; nothing closes then.
    bool execute_update(const HandOver& handover);

    // The update's private folder, made on first use. Throws std::filesystem::filesystem_error.
    const std::filesystem::path& work_dir();

private:
    UpdaterSetup setup_;
    WindowControl* window_;
    std::optional<std::filesystem::path> work_dir_;
};

}  // namespace quelt
