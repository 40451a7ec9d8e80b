#include "pages/mods/installed_mods_tab.h"

#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_updates.h"
#include "pages/mods/mod_cards.h"
#include "ui/background_work.h"
#include "ui/kit/scroll_column.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

struct Listing {
    std::vector<ModEntry> mods;
    std::set<std::string> backups;
};

struct UpdateOutcome {
    bool ok = true;
    ModUpdateError::Kind kind = ModUpdateError::Kind::Download;
    std::string error;
};

}  // namespace

InstalledModsTab::InstalledModsTab(PageContext& context, ModsState& state, QWidget* parent)
    : QWidget(parent), app_(context), state_(state) {
    setObjectName(QStringLiteral("installed_mods_tab"));
    list_ = make_tab_list(this, QStringLiteral("installed_mods_list"));
}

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
            draw();
            emit listed();
            if (!state_.mods.empty() && !checking_) check_updates();
        });
}

void InstalledModsTab::draw() {
    if (state_.mods.empty()) {
        list_->clear();
        list_->add(make_empty_notice(QStringLiteral("inventory_2_outlined"), QString::fromStdString(app_.trans("no_mods_installed"))));
        return;
    }
    list_->set_items(static_cast<int>(state_.mods.size()), [this](int index) -> QWidget* {
        const ModEntry entry = state_.mods[static_cast<size_t>(index)];
        return make_mod_card(app_, entry, backups_.count(entry.filename) > 0, state_.loader_key,
                             {.on_update = [this, entry] { update(entry); },
                              .on_restore = [this, entry] { restore(entry); },
                              .on_toggle = [this, entry] { toggle(entry); },
                              .on_delete = [this, entry] { remove(entry); }});
    });
}

void InstalledModsTab::check_updates() {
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
            checking_ = false;
            Logger::error("Failed to check updates: " + error);
            emit updates_checked(0);
        });
}

void InstalledModsTab::act(std::function<void()> work, const std::string& success, const std::string& failure) {
    run_list_action(this, app_, std::move(work), success, failure, [this] { rebuild(); });
}

void InstalledModsTab::toggle(const ModEntry& entry) {
    act([entry] { toggle_disabled_name(entry.path, entry.enabled); },
        app_.trans(entry.enabled ? "mod_disabled" : "mod_enabled", {{"name", entry.alert_name()}}), "Failed to toggle mod: ");
}

void InstalledModsTab::remove(const ModEntry& entry) {
    app_.alert().show_confirm(app_.trans("confirmation"), app_.trans("confirm_delete_mod", {{"name", entry.alert_name()}}),
                              [this, entry](bool yes) {
                                  if (!yes) return;
                                  act([entry] { delete_mod(entry); }, app_.trans("mod_deleted", {{"name", entry.alert_name()}}),
                                      "Failed to delete mod: ");
                              });
}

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

void InstalledModsTab::update(const ModEntry& entry) {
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

}  // namespace quelt
