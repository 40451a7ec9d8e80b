/*
 * Turns the catalogue into a column of rows, and clicks on them into modals, other pages or
 * background jobs. rebuild_versions_list() throws the column away and makes it again: at
 * construction, when a game starts or ends, and after a delete or a start. Those two jobs claim
 * their version in version_jobs() on the GUI thread, run on a worker and give the claim back there
 * before the page hears of the result. refresh_busy_rows() copies the claims onto the rows, so it
 * has to follow each new claim.
 */
#include "pages/versions/versions_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "pages/modpacks/curseforge_import_modal.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "engine/launch/version_actions.h"
#include "pages/versions/first_steps.h"
#include "pages/versions/profile_prompt.h"
#include "pages/transfer/import_kinds.h"
#include "pages/transfer/version_export_modal.h"
#include "pages/versions/version_copy_modal.h"
#include "pages/versions/version_install_modal.h"
#include "pages/versions/version_row.h"
#include "engine/launch/game_runs.h"
#include "ui/background_work.h"
#include "ui/game_output/game_run_actions.h"
#include "ui/game_runs_watch.h"
#include "ui/kit/el_button.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"

namespace quelt {

VersionsPage::VersionsPage(PageContext& context, QWidget* parent) : QWidget(parent), app_(context) {
    setObjectName(QStringLiteral("page_versions"));
    app_.header().set_params({.title = QString::fromStdString(app_.trans("version_title"))});
    app_.footer().set_params({});

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("versions_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    const Padding pad = Theme::padding("version_content_padding");
    list_->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top), static_cast<int>(pad.right),
                              static_cast<int>(pad.bottom));
    list_->setSpacing(0);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    busy_poll_ = new QTimer(this);
    busy_poll_->setInterval(250);
    connect(busy_poll_, &QTimer::timeout, this, [this] { refresh_busy_rows(); });
    // Needs list_ and busy_poll_ in place: the rebuild fills the one and, through
    // refresh_busy_rows(), starts or stops the other.
    rebuild_versions_list();
    // A game's start or end changes its row: play or stop, the time played.
    auto* runs = new GameRunsWatch(this);
    connect(runs, &GameRunsWatch::changed, this, [this] { rebuild_versions_list(); });
}

void VersionsPage::refresh_busy_rows() {
    bool any = false;
    // Rows dropped by a rebuild stay children of the page until the event loop deletes them, so
    // they may be visited here too.
    for (auto* row : findChildren<VersionRow*>()) {
        const bool busy = version_jobs().is_busy(row->version_id());
        if (busy != row->is_busy()) row->set_busy(busy);
        any = any || busy;
    }
    // start() on a running timer would begin its 250 ms anew, so only an idle one is started. With
    // one of two rows busy the poll goes on; the tick that finds both free turns the actions on
    // again and then stops it.
    if (any && !busy_poll_->isActive()) busy_poll_->start();
    if (!any) busy_poll_->stop();
}

void VersionsPage::rebuild_versions_list() {
    // takeAt() hands over the layout item but not the widget in it, so both are disposed of; the
    // closing stretch has no widget. deleteLater() keeps a row alive until control is back in the
    // event loop, in case one of its handlers is still running.
    while (auto* item = list_->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    auto* buttons = new QWidget;
    auto* button_row = new QHBoxLayout(buttons);
    const Padding pad = Theme::padding("version_btn_padding");
    button_row->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top), static_cast<int>(pad.right),
                                   static_cast<int>(pad.bottom));
    // Object name, icon, translation key and click handler of each button, from left to right.
    const std::tuple<const char*, const char*, const char*, std::function<void()>> top[] = {
        {"add_version", "add", "add_version", [this] { add_version_btn(); }},
        {"open_modpacks", "webhook", "modpacks_title", [this] { app_.open_page({PageId::Modpacks}); }},
        {"import_curseforge", "upload_file", "import_curseforge", [this] { import_curseforge_btn(); }},
        {"import_instance", "move_to_inbox", "import_instance",
         [this] { FileImportModal::open(app_, instance_import_kind(), window()); }},
    };
    for (const auto& [name, icon, text, on_click] : top) {
        auto* button = ElButton::create({.icon = QString::fromLatin1(icon),
                                         .on_click = on_click,
                                         .text = QString::fromStdString(app_.trans(text))},
                                        buttons);
        button->setObjectName(QString::fromLatin1(name));
        button_row->addWidget(button);
    }
    button_row->addStretch();
    list_->addWidget(buttons);

    versions_ = app_.core().versions().all();
    if (versions_.empty()) {
        auto* guide = make_guide(QStringLiteral("layers"), QString::fromStdString(app_.trans("versions_empty")),
                                 QString::fromStdString(app_.trans("install_version")), QStringLiteral("install_version"),
                                 [this] { add_version_btn(); });
        auto* holder = new QWidget;
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(6, 0, 6, 4);
        margins->addWidget(guide);
        list_->addWidget(holder);
    }
    for (const auto& record : versions_) {
        // The handlers hold the record by value: the next rebuild overwrites versions_ while the
        // old rows still wait for their deletion.
        auto* row = new VersionRow(app_, record,
                                   {.play = [this, record] { handle_play(record); },
                                    .copy = [this, record] { copy_version(record); },
                                    .mods = [this, record] { manage_mods(record); },
                                    .open_folder = [this, record] { open_directory(record); },
                                    .edit = [this, record] { edit_version(record); },
                                    .remove = [this, record] { delete_version(record); },
                                    .output = [this, record] {
                                        open_game_output(app_, record.version_id, record.name, window());
                                    },
                                    .export_pack =
                                        [this, record] {
                                            VersionExportModal::show_for(app_, record, this,
                                                                         [this] { refresh_busy_rows(); });
                                        }});
        auto* holder = new QWidget;
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(6, 0, 6, 4);
        margins->addWidget(row);
        list_->addWidget(holder);
    }
    list_->addStretch();
    // Fresh rows learn here of jobs already under way for their versions.
    refresh_busy_rows();
}

void VersionsPage::add_version_btn() { VersionInstallModal::show_for(app_, this); }

void VersionsPage::import_curseforge_btn() { open_curseforge_import(app_, window()); }

void VersionsPage::copy_version(const Version& record) { VersionCopyModal::show_for(app_, record, this); }

void VersionsPage::manage_mods(const Version& record) { app_.open_page({PageId::Mods, record.version_id}); }

void VersionsPage::edit_version(const Version& record) { app_.open_page({PageId::VersionSettings, record.version_id}); }

void VersionsPage::delete_version(const Version& record) {
    // Copied because the answer may come after `record`, held by a row's handler, is gone.
    const std::string key = record.version_id;
    QPointer<VersionsPage> self(this);
    const std::string question = app_.trans("confirm_delete_version", {{"name", record.name}});
    // The page may be closed while the question stands, hence the guarded pointer. While it lives,
    // a refusal and a failed claim emit work_done as well, so a listener is not left waiting.
    app_.alert().show_confirm(app_.trans("confirmation"), question, [self, key](bool yes) {
        if (!self) return;
        if (!yes) {
            emit self->work_done();
            return;
        }
        // Claimed after the answer, so an open question does not block the version. If another job
        // has taken it meanwhile, the delete is dropped.
        auto job = version_jobs().try_claim(key);
        if (!job) {
            emit self->work_done();
            return;
        }
        self->refresh_busy_rows();
        // Removing deletes the version's game folder: a worker's job.
        run_in_background(
            self,
            [core = self->app_.core_handle(), key, job] {
                try {
                    auto removal = core->versions().remove(key);
                    // Released by hand before the result is queued: this closure is destroyed only
                    // after that, and a rebuild that ran first would still find the version busy.
                    job->release();
                    return removal;
                } catch (...) {
                    job->release();
                    throw;
                }
            },
            [self](Versions::Removal removal) {
                // A folder that stayed behind is reported with its path, but the removal still
                // counts as done and the list is rebuilt either way.
                if (removal.folder_left) {
                    self->app_.alert().show_alert(
                        self->app_.trans("version_folder_left", {{"folder", removal.folder_left->string()}}), true);
                } else {
                    self->app_.alert().show_alert(self->app_.trans("version_deleted"));
                }
                self->rebuild_versions_list();
                emit self->work_done();
            },
            [self](const std::string& error) {
                Logger::error("Failed to delete version: " + error);
                if (!self) return;
                // No rebuild here: the poll started by the refresh above sees the released claim
                // and turns the row's actions on again.
                self->app_.alert().show_alert(error, true);
                emit self->work_done();
            });
    });
}

void VersionsPage::open_directory(const Version& record) {
    // An absent or empty path falls back to the id: a record "abc" without a path passes "abc",
    // one with the path "/games/x" passes that.
    const std::string target = record.path && !record.path->empty() ? *record.path : record.version_id;
    run_in_background(
        this, [target] { return UtilService::instance().open_mc_dir({target}); },
        [this](std::optional<std::string> missing) {
            if (missing) app_.alert().show_alert(*missing);
            emit work_done();
        });
}

// For a running game the same click leads to confirm_stop() instead of a second start. The early
// exits call `finished` at once, on the caller's stack; a real start calls it later from the event
// loop, and not at all if the page is gone by then.
void VersionsPage::handle_play(const Version& record, std::function<void()> finished) {
    if (GameRuns::instance().is_running(record.version_id)) {
        confirm_stop(app_, record.version_id, record.name);
        finished();
        return;
    }
    // Checked before the claim, so turning back here leaves nothing to release.
    if (!profile_ready(app_, this)) {
        finished();
        return;
    }
    // One start per version at a time: repeated clicks would check, repair or launch it again.
    auto job = version_jobs().try_claim(record.version_id);
    if (!job) {
        finished();
        return;
    }
    refresh_busy_rows();
    // A start verifies and may repair the version first: a worker's job, never the window's.
    run_in_background(
        this,
        [record, job, core = app_.core_handle()] {
            Version target = record;
            try {
                const Result result = start_version(target, *core);
                // The alert is reached through the core, not the page, so the outcome is told even
                // if the page was closed during the start. The second argument marks a failure.
                if (!result.text.empty()) core->alert().show_alert(result.text, !result.status);
            } catch (const std::exception& error) {
                Logger::error("Failed to start " + record.version_id + ": " + error.what());
                core->alert().show_alert(error.what(), true);
            }
            // Reached after a caught error too, so a failed start also frees the version, and the
            // step below still rebuilds the list and calls `finished`.
            job->release();
        },
        [this, finished = std::move(finished)] {
            rebuild_versions_list();
            finished();
        });
}

}  // namespace quelt
