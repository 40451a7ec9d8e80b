/*
 * Lists the installed mods and carries out what the player chooses on their cards. rebuild() scans
 * the folder on a worker, stores the result in the shared state_, draws it and then starts
 * check_updates(), which marks entries in that same list and draws again. Actions work on copies
 * of an entry and, once the files have changed, go back to rebuild() rather than editing the list
 * themselves. checking_ and updating_ keep a second update check or a second "update all" from
 * starting beside a running one.
 */
#include "pages/mods/installed_mods_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_updates.h"
#include "pages/mods/mod_cards.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Both parts are collected in one pass on the worker, so draw() never has to look at the disk.
// backups holds the file names of those mods that have a backup.
struct Listing {
    std::vector<ModEntry> mods;
    std::set<std::string> backups;
};

// Carries the result of one update from the worker to the window. kind and error mean something
// only when ok is false.
struct UpdateOutcome {
    bool ok = true;
    ModUpdateError::Kind kind = ModUpdateError::Kind::Download;
    std::string error;
};

}  // namespace

InstalledModsTab::InstalledModsTab(PageContext& context, ModsState& state, QWidget* parent)
    : QWidget(parent), app_(context), state_(state) {
    setObjectName(QStringLiteral("installed_mods_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    const int pad = static_cast<int>(Theme::number("padding_md"));
    bar->setContentsMargins(pad, pad, pad, 0);
    bar->addStretch();
    // Created without text and hidden: draw() writes the label with the count and shows the button
    // once there is something to update.
    update_all_ = ElButton::create({.icon = QStringLiteral("update"), .on_click = [this] { update_all(); },
                                    .icon_color = Theme::color("color_white"), .color = Theme::color("color_white"),
                                    .bgcolor = Theme::color("info")},
                                   this);
    update_all_->setObjectName(QStringLiteral("mods_update_all"));
    update_all_->hide();
    bar->addWidget(update_all_);
    column->addLayout(bar);
    panel_ = new CardListPanel(QStringLiteral("installed_mods_list"), QStringLiteral("inventory_2_outlined"),
                               q(app_.trans("no_mods_installed")), q(app_.trans("no_mods_installed_hint")), this);
    column->addWidget(panel_, 1);
    connect(panel_->view(), &CardListView::action, this, &InstalledModsTab::on_action);
}

CardListView* InstalledModsTab::list() const { return panel_->view(); }

// The pointer leads into state_.mods and is valid only until that list is replaced or changed in
// size, which rebuild() does. Null means that no mod has this file name.
const ModEntry* InstalledModsTab::entry(const std::string& filename) const {
    for (const auto& mod : state_.mods)
        if (mod.filename == filename) return &mod;
    return nullptr;
}

// The worker gets a copy of the folders and hands back a whole Listing, so state_ and backups_ are
// changed only in the callback. The mods folder is created first, so that a version without one is
// scanned as an empty list.
void InstalledModsTab::rebuild() {
    run_in_background(
        this,
        [folders = state_.folders] {
            std::filesystem::create_directories(folders.mods);
            Listing listing{scan_mods(folders.mods), {}};
            for (const auto& mod : listing.mods)
                if (has_backup(folders.mods, mod.filename)) listing.backups.insert(mod.filename);
            return listing;
        },
        [this](Listing listing) {
            state_.mods = std::move(listing.mods);
            backups_ = std::move(listing.backups);
            // Drawn before the update check, so the mods are visible while that is still running.
            draw();
            emit listed();
            // If a check is still running no second one is started; its results are matched by
            // path against the list present when they arrive.
            if (!state_.mods.empty() && !checking_) check_updates();
        });
}

// Builds the rows from state_.mods, so anything that changes an entry has to call this to make it
// visible. The number on the button comes from the same loop: with five mods of which two have an
// update it says 2, and with none it is hidden.
void InstalledModsTab::draw() {
    std::vector<CardRow> rows;
    rows.reserve(state_.mods.size());
    int updates = 0;
    for (const auto& mod : state_.mods) {
        rows.push_back(mod_card_row(app_, mod, backups_.count(mod.filename) > 0, state_.loader_key));
        updates += mod.update_available ? 1 : 0;
    }
    panel_->show_rows(std::move(rows));
    update_all_->setText(q(app_.trans("update_all_mods", {{"count", std::to_string(updates)}})));
    update_all_->setVisible(updates > 0);
    // A redraw during "update all" must not make the button usable again.
    update_all_->setEnabled(!updating_);
}

void InstalledModsTab::on_action(const QString& key, const QString& action) {
    const ModEntry* found = entry(key.toStdString());
    if (!found) return;
    // A copy, because the pointer leads into a list that may be replaced while a question is open
    // or a worker runs.
    const ModEntry chosen = *found;
    if (action == MOD_UPDATE) update(chosen);
    else if (action == MOD_RESTORE) restore(chosen);
    else if (action == MOD_TOGGLE) toggle(chosen);
    else if (action == MOD_DELETE) remove(chosen);
}

void InstalledModsTab::check_updates() {
    // Updates can only be looked up for a known game version and loader. Without either of them
    // the check ends here, and updates_checked() is not emitted.
    if (!state_.game_version || !state_.loader_key) return;
    checking_ = true;
    run_in_background(
        this,
        [mods = state_.mods, game = *state_.game_version, loader = *state_.loader_key] {
            return find_mod_updates(mods, game, loader);
        },
        [this](std::vector<ModUpdate> updates) {
            checking_ = false;
            int applied = 0;
            // The list may have changed since the worker got its copy, so updates are matched by
            // path. applied counts the entries marked: if two updates come back and one of those
            // mods has been deleted meanwhile, it is 1.
            for (const auto& update : updates)
                for (auto& mod : state_.mods)
                    if (mod.path == update.path) {
                        mod.update_available = true;
                        mod.latest_version = update.latest;
                        ++applied;
                    }
            if (applied > 0) draw();
            emit updates_checked(applied);
        },
        [this](const std::string& error) {
            // Has to be cleared on failure as well, or later rebuilds would not check again.
            checking_ = false;
            Logger::error("Failed to check updates: " + error);
            emit updates_checked(0);
        });
}

// Shared by toggling and deleting: the work, both texts and rebuild() as the follow-up go to
// run_list_action().
void InstalledModsTab::act(std::function<void()> work, const std::string& success, const std::string& failure) {
    run_list_action(this, app_, std::move(work), success, failure, [this] { rebuild(); });
}

// entry.enabled is the state before the change, so the message names the opposite one: an enabled
// mod is reported with "mod_disabled".
void InstalledModsTab::toggle(const ModEntry& entry) {
    act([entry] { toggle_disabled_name(entry.path, entry.enabled); },
        app_.trans(entry.enabled ? "mod_disabled" : "mod_enabled", {{"name", entry.alert_name()}}), "Failed to toggle mod: ");
}

// Nothing is deleted until the player says yes. The entry is captured by value, since the answer
// comes after this method has returned.
void InstalledModsTab::remove(const ModEntry& entry) {
    app_.alert().show_confirm(app_.trans("confirmation"), app_.trans("confirm_delete_mod", {{"name", entry.alert_name()}}),
                              [this, entry](bool yes) {
                                  if (!yes) return;
                                  act([entry] { delete_mod(entry); }, app_.trans("mod_deleted", {{"name", entry.alert_name()}}),
                                      "Failed to delete mod: ");
                              });
}

// Does not go through act(), because a missing backup is an outcome of its own: the worker returns
// false for it, and the player is told so without a rebuild, as no file was changed. Other
// exceptions reach the error handler at the end.
void InstalledModsTab::restore(const ModEntry& entry) {
    app_.alert().show_confirm(
        app_.trans("confirmation"), app_.trans("confirm_restore_backup", {{"name", entry.alert_name()}}), [this, entry](bool yes) {
            if (!yes) return;
            run_in_background(
                this,
                [entry, mods = state_.folders.mods] {
                    try {
                        restore_backup(mods, entry);
                        return true;
                    } catch (const BackupMissing&) {
                        return false;
                    }
                },
                [this, entry](bool restored) {
                    if (!restored) {
                        app_.alert().show_alert(app_.trans("backup_not_found"), true);
                        return;
                    }
                    app_.alert().show_alert(app_.trans("mod_restored", {{"name", entry.alert_name()}}));
                    rebuild();
                },
                [this](const std::string& error) {
                    Logger::error("Failed to restore backup: " + error);
                    app_.alert().show_alert("Error: " + error, true);
                });
        });
}

// Asks first, showing the installed and the new version, then updates on a worker. Once the
// progress display is shown, success, a ModUpdateError and any other reported error each have to
// call installation_complete(), or the display would be left open.
void InstalledModsTab::update(const ModEntry& entry) {
    // "Unknown" fills in for a version that the mod does not state, so the question has no gap in
    // it.
    const std::string current = entry.meta.version.empty() ? "Unknown" : entry.meta.version;
    const std::string next = text_member(entry.latest_version, "version_number", "Unknown");
    app_.alert().show_confirm(
        app_.trans("confirmation"),
        app_.trans("confirm_update_mod", {{"name", entry.alert_name()}, {"current", current}, {"new", next}}),
        [this, entry](bool yes) {
            if (!yes) return;
            app_.progressbar().show(app_.trans("updating_mod", {{"name", entry.alert_name()}}));
            run_in_background(
                this,
                [entry, mods = state_.folders.mods] {
                    try {
                        update_mod(mods, entry, entry.latest_version);
                        return UpdateOutcome{};
                    } catch (const ModUpdateError& error) {
                        Logger::error(std::string("Failed to update mod: ") + error.what());
                        return UpdateOutcome{false, error.kind(), error.what()};
                    }
                },
                [this, entry](UpdateOutcome outcome) {
                    if (outcome.ok) {
                        app_.alert().show_alert(app_.trans("mod_updated", {{"name", entry.alert_name()}}));
                        app_.progressbar().installation_complete(app_.trans("update_complete"));
                        rebuild();
                        return;
                    }
                    // A failed backup and a missing file have translated messages of their own;
                    // other kinds show the error's text.
                    const std::string message = outcome.kind == ModUpdateError::Kind::Backup ? app_.trans("backup_failed")
                                                : outcome.kind == ModUpdateError::Kind::NoFile ? app_.trans("no_file_found")
                                                                                                : "Error: " + outcome.error;
                    app_.alert().show_alert(message, true);
                    app_.progressbar().installation_complete(app_.trans("update_failed"));
                },
                [this](const std::string& error) {
                    Logger::error("Failed to update mod: " + error);
                    app_.alert().show_alert("Error: " + error, true);
                    app_.progressbar().installation_complete(app_.trans("update_failed"));
                });
        });
}

// Updates the marked mods in one worker run. The pairs of path and new version are collected
// first, so the button's state, the progress total and the work all rest on the same list.
void InstalledModsTab::update_all() {
    std::vector<ModUpdate> updates;
    for (const auto& mod : state_.mods)
        if (mod.update_available) updates.push_back({mod.path, mod.latest_version});
    // Checked before anything is shown: nothing to do, or a run already under way, leaves the
    // display and the button as they are.
    if (updates.empty() || updating_) return;
    updating_ = true;
    update_all_->setEnabled(false);
    app_.progressbar().show(app_.trans("updating_all_mods", {{"count", std::to_string(updates.size())}}), 0,
                            static_cast<double>(updates.size()));
    // Captured by reference, so the sink has to outlive the worker. The progress callback uses it
    // alone and does not touch the tab, whose widgets belong to the window's thread.
    ProgressSink& progress = app_.progressbar();
    run_in_background(
        this,
        [mods = state_.mods, updates, dir = state_.folders.mods, &progress] {
            return update_mods(dir, mods, updates, [&progress](const ModUpdateResult&, size_t done, size_t total) {
                progress.update_progress(static_cast<double>(done), static_cast<double>(total));
            });
        },
        [this](std::vector<ModUpdateResult> results) {
            // Cleared before rebuild(), whose draw() enables the button according to this flag.
            updating_ = false;
            int updated = 0;
            std::string failed_names;
            // One failed mod does not hide the others' success. With five results of which two
            // carry an error, updated is 3, failed is 2 and the two names are joined with a comma.
            for (const auto& result : results) {
                if (!result.error) {
                    ++updated;
                    continue;
                }
                failed_names += (failed_names.empty() ? "" : ", ") + result.entry.alert_name();
            }
            const int failed = static_cast<int>(results.size()) - updated;
            std::string summary = app_.trans("update_all_summary", {{"updated", std::to_string(updated)}, {"failed", std::to_string(failed)}});
            if (failed > 0) summary += "\n" + app_.trans("update_all_failed_names", {{"names", failed_names}});
            // A single failure is enough to show the summary as a warning and to end the progress
            // display with "update_failed".
            app_.alert().show_alert(summary, failed > 0);
            app_.progressbar().installation_complete(app_.trans(failed > 0 ? "update_failed" : "update_complete"));
            emit updated_all(updated, failed);
            // Runs after a partial failure too, since the mods that did succeed have changed on
            // disk.
            rebuild();
        },
        [this](const std::string& error) {
            updating_ = false;
            // No rebuild follows on this path, so the button has to be enabled again here.
            update_all_->setEnabled(true);
            Logger::error("Failed to update mods: " + error);
            app_.alert().show_alert("Error: " + error, true);
            app_.progressbar().installation_complete(app_.trans("update_failed"));
        });
}

}  // namespace quelt
