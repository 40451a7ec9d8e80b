#pragma once
// Keeps the launcher itself up to date: asks the update server for the newest version (an answer
// signed with the release key; see update_record.h), fetches the build for this platform (held to
// the size and SHA-256 the signed answer declares), prepares the hand-over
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
constexpr size_t UPDATE_ANSWER_MAX_BYTES = 1024 * 1024;
constexpr size_t UPDATE_SIGNATURE_MAX_BYTES = 1024;
// Work folders untouched for this long belong to earlier updates (a running hand-over or download
// touches its own far more often) and are removed at the next start.
constexpr int UPDATE_WORK_DIR_STALE_SEC = 3600;
// The hand-over starts the new build with this variable naming the file to create once it runs;
// until that file exists the old program is kept and comes back if the new one does not start.
constexpr const char* UPDATE_STARTED_MARK_ENV = "QUELT_UPDATE_STARTED_MARK";

// Creates the started mark the hand-over asked for (only a "started" file directly in an update
// work folder, never through a link) and drops the variable so no child inherits it. False when
// there was nothing to mark.
bool write_update_started_mark();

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
    // under /usr or listed by the package manager is updated by the package manager alone, whoever
    // runs it, and a program whose folder this user cannot write stays as it is.
    std::optional<std::string> replace_blocker() const;

    // Removes this user's work folders of earlier updates from the temporary folder (those not
    // touched for UPDATE_WORK_DIR_STALE_SEC); answers how many went.
    size_t remove_earlier_work_dirs() const;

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
