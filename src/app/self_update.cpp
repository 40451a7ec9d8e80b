/*
 * Leads an update from the check to the restart, alternating between workers and the GUI. Each
 * stage runs in the background or waits for a confirmation, then starts the next from its
 * callback: check, question, download with preparation, second question, hand-over. One shared
 * AutoUpdater is captured by value in these callbacks, so it lives as long as a stage still needs
 * it. Callbacks that go on to use the App first ask still_running.
 */
#include "app/self_update.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/main_window.h"
#include "app/process_entry.h"
#include "base/log/logger.h"
#include "engine/updater/auto_updater.h"
#include "ui/background_work.h"

namespace quelt {
namespace {

using Updater = std::shared_ptr<AutoUpdater>;

// What the worker of the download leaves for the window: the hand-over, or the text key of why
// there is none.
struct PreparedUpdate {
    // Empty exactly when failure_key is set; the receiver tests this field before it reads the
    // key.
    std::optional<HandOver> handover;
    std::string failure_key;
};

// GUI callbacks run only while the window lives; a restart keeps the same App, so this also
// holds across one.
bool still_running(App& app) { return App::instance() == &app; }

// Runs on the worker, so it reports failure through the returned value and leaves the dialogs to
// the GUI callback. A refused download gets a different text from one that merely failed.
PreparedUpdate download_and_prepare(AppCore& core, AutoUpdater& updater, const UpdateInfo& info) {
    const std::string downloading = core.trans("update_downloading");
    const auto got = updater.download_update(info, [&](std::uint64_t done, std::uint64_t total) {
        // The divisor is at least 1, so an unknown total of 0 cannot divide by zero, and the cap
        // keeps the result within 100. 50 of 200 bytes gives 25; 5 bytes of a total of 0 gives
        // 500, shown as 100.
        const auto percent = static_cast<int>(std::min<std::uint64_t>(done * 100 / std::max<std::uint64_t>(total, 1), 100));
        core.progressbar().show(downloading + " " + std::to_string(percent) + "%", percent, 100);
    });
    if (!got.file) return {std::nullopt, got.refused ? "update_verify_failed" : "update_download_failed"};
    auto handover = updater.prepare_update(*got.file);
    if (!handover) return {std::nullopt, "update_prepare_failed"};
    return {std::move(handover), {}};
}

void ask_to_restart(App& app, Updater updater, HandOver handover) {
    app.alert().show_confirm(app.trans("update_ready_title"), app.trans("update_ready_message"),
                             [&app, updater, handover](bool yes) {
                                 // The answer may come long after the question, so the App is
                                 // checked again before it is used.
                                 if (!yes || !still_running(app)) return;
                                 if (!updater->execute_update(handover))
                                     app.alert().show_alert(app.trans("update_failed"), true);
                             });
}

void start_update_download(App& app, Updater updater, const UpdateInfo& info) {
    auto core = app.core_handle();
    core->progressbar().reset_closed_manually();
    core->progressbar().show(core->trans("update_downloading"), 0, 100);
    // The worker captures the core handle, the updater and the info by value, since this function
    // returns while the download is still running and the caller's reference may be gone by then.
    run_in_background(
        &app.page(), [core, updater, info] { return download_and_prepare(*core, *updater, info); },
        [&app, core, updater](PreparedUpdate prepared) {
            if (!still_running(app)) return;
            if (!prepared.handover) {
                core->progressbar().installation_complete(core->trans(prepared.failure_key), false);
                return;
            }
            // The overlay is hidden before the restart question is asked; on failure it stays up
            // instead, showing the reason.
            core->progressbar().hide();
            ask_to_restart(app, updater, std::move(*prepared.handover));
        });
}

void show_update_dialog(App& app, Updater updater, const UpdateInfo& info) {
    // An empty changelog would leave the question blank: the general question stands in.
    const std::string question = info.changelog.empty() ? app.trans("update_available_message") : info.changelog;
    app.alert().show_confirm(app.trans("update_available_title", {{"version", info.version}}), question,
                             [&app, updater, info](bool yes) {
                                 if (yes && still_running(app)) start_update_download(app, updater, info);
                             });
}

}  // namespace

void check_for_updates_at_start(App& app) {
    check_for_updates_async(app, UpdaterSetup::for_running_launcher(is_packaged_executable()));
}

void check_for_updates_async(App& app, UpdaterSetup setup) {
    auto updater = std::make_shared<AutoUpdater>(std::move(setup), &app);
    run_in_background(
        &app.page(),
        [updater]() -> std::optional<UpdateInfo> {
            // Clean-up comes before the blocker test, so old work folders are removed even where
            // the check itself is then skipped.
            updater->remove_earlier_work_dirs();
            if (auto blocker = updater->replace_blocker()) {
                Logger::info("Update check skipped: " + *blocker);
                return std::nullopt;
            }
            return updater->check_for_updates();
        },
        [&app, updater](std::optional<UpdateInfo> info) {
            // An empty result covers both a skipped check and one that found nothing to offer;
            // neither shows a dialog.
            if (info && still_running(app)) show_update_dialog(app, updater, *info);
        });
}

}  // namespace quelt
