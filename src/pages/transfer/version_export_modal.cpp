/*
 * Exports a version as a .mrpack file. The dialog proposes a target, lets the user pick another
 * and choose whether worlds go along; export_pack then checks the target, asking before it
 * replaces a file, and start_export does the rest. That step claims first the version and then the
 * install slot, and runs the export on a worker that uses copies only, so the dialog can close at
 * once. The worker gives both claims back whether the export succeeds or fails.
 */
#include "pages/transfer/version_export_modal.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "base/log/logger.h"
#include "engine/launch/version_actions.h"
#include "engine/mods/mod_folders.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "engine/transfer/mrpack_export.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/file_picker.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Where the next export is proposed: the folder of the last one, for as long as the launcher runs.
QString& last_export_folder() {
    // Returned by reference so start_export can assign to it. It starts empty, in which case the
    // constructor proposes the home folder.
    static QString folder;
    return folder;
}

}  // namespace

// Turns a version name into a full path in the given folder. "a:b/c" gives "a_b_c.mrpack", and a
// blank name gives "pack.mrpack".
QString VersionExportModal::proposed_file(const QString& folder, const std::string& version_name) {
    // A version's name may hold what no file name may: those characters become "_".
    QString name = q(version_name).trimmed();
    // Codes below 0x20 are control characters. The slashes matter most: left in, they would make
    // part of the name a folder.
    for (auto& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) c = QLatin1Char('_');
    // A leading dot would make a hidden file on Unix-like systems, so ".demo" becomes "pack.demo"
    // before the suffix is added.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QStringLiteral("pack"));
    return QDir(folder).filePath(name + QStringLiteral(".mrpack"));
}

VersionExportModal* VersionExportModal::show_for(PageContext& context, const Version& record, QWidget* page,
                                                 std::function<void()> busy_changed) {
    if (context.core().is_install_session()) {
        context.alert().show_alert(context.trans("installation_already_running"));
        return nullptr;
    }
    // Watches the dialog through open_dialog, so null is returned if it was deleted there.
    QPointer<VersionExportModal> dialog(new VersionExportModal(context, record, page, std::move(busy_changed)));
    context.alert().open_dialog(dialog);  // deletes the dialog when it cannot be shown
    return dialog.data();
}

VersionExportModal::VersionExportModal(PageContext& context, Version record, QWidget* page,
                                       std::function<void()> busy_changed)
    : ActionDialog(q(context.trans("export_pack_title", {{"version", record.name}})), page ? page->window() : nullptr,
                   {.content_width = static_cast<int>(Theme::number("modal_width"))}),
      app_(context),
      record_(std::move(record)),
      page_(page),
      busy_changed_(std::move(busy_changed)) {
    setObjectName(QStringLiteral("version_export_modal"));
    QWidget* area = content_area();
    QVBoxLayout* layout = column();
    const QString folder = last_export_folder().isEmpty() ? QDir::homePath() : last_export_folder();
    target_ = proposed_file(folder, record_.name);
    target_line_ = theme_label(target_, "text_secondary", "text_size_xs", 400, area);
    target_line_->setObjectName(QStringLiteral("export_target"));
    target_line_->setWordWrap(true);
    layout->addWidget(target_line_);
    auto* pick = ElButton::create(
        {.icon = QStringLiteral("folder"),
         .on_click =
             [this] {
                 // Split anew on each click, so the picker opens at the latest target and not at
                 // the first proposal.
                 const QFileInfo proposed(target_);
                 open_file_picker(this,
                                  {.title = q(app_.trans("export_choose_file")),
                                   .name_filter = QStringLiteral("Modrinth (*.mrpack)"),
                                   .start_dir = proposed.absolutePath(),
                                   .save = true,
                                   .proposed_name = proposed.fileName(),
                                   .default_suffix = QStringLiteral("mrpack")},
                                  [this](const QString& path) { choose_target(path); });
             },
         .text = q(app_.trans("export_choose_file"))},
        area);
    pick->setObjectName(QStringLiteral("export_pick"));
    layout->addWidget(pick, 0, Qt::AlignLeft);
    worlds_ = new QCheckBox(q(app_.trans("export_include_worlds")), area);
    worlds_->setObjectName(QStringLiteral("export_worlds"));
    layout->addWidget(worlds_);
    add_action(QStringLiteral("export_confirm"), q(app_.trans("export")), [this] { export_pack(); });
    add_action(QStringLiteral("export_close"), q(app_.trans("close")), [this] { close(); });
}

// An empty path keeps the current target, so there is always one to export to.
void VersionExportModal::choose_target(const QString& path) {
    if (path.isEmpty()) return;
    target_ = path;
    target_line_->setText(path);
    adjustSize();
}

void VersionExportModal::export_pack() {
    const QFileInfo target(target_);
    // Checked before exists(), which is also true for a folder and would lead to the question
    // about replacing a file.
    if (target.isDir()) {
        app_.alert().show_alert(app_.trans("export_target_is_folder", {{"file", target_.toStdString()}}), true);
        return;
    }
    if (!target.exists()) {
        start_export();
        return;
    }
    // Never replaced unasked: the file may be the player's own.
    QPointer<VersionExportModal> self(this);
    app_.alert().show_confirm(app_.trans("confirmation"),
                              app_.trans("export_replace_question", {{"file", target_.toStdString()}}),
                              [self](bool yes) {
                                  // The answer comes later, when the dialog may already be gone;
                                  // self is null then and nothing is exported.
                                  if (self && yes) self->start_export();
                              });
}

// Needs a target that export_pack has accepted. Both claims are taken before anything is shown or
// written, and a refusal leaves the dialog open for another try.
void VersionExportModal::start_export() {
    // The version must not be deleted or started while its folder is read.
    auto job = version_jobs().try_claim(record_.version_id);
    if (!job) {
        app_.alert().show_alert(app_.trans("version_busy"));
        return;
    }
    // The export shows the progress overlay: it takes its turn like an install.
    auto slot = InstallSlot::claim(app_.core());
    if (!slot) {
        // The version was claimed just above; without this release it would stay busy although no
        // export runs.
        job->release();
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    // Called once the claims are held, so the page can show the version as busy. The same callback
    // runs again after the worker has released them.
    if (page_) busy_changed_();
    const stdfs::path out = stdfs::absolute(target_.toStdString());
    // Remembered before the export runs, so even a failed one sets the folder proposed next time.
    last_export_folder() = QFileInfo(target_).absolutePath();
    app_.progressbar().show(app_.trans("export_in_progress", {{"version", record_.name}}));
    QPointer<QWidget> page = page_;
    // The record, path and claims are captured by value, and the checkbox is read here because
    // widgets belong to the GUI thread.
    run_in_background(
        page.data(),
        [core = app_.core_handle(), slot, job, record = record_, out, with_saves = worlds_->isChecked()] {
            try {
                const auto folders = mod_folders(record, util::minecraft_dir());
                if (!folders) throw MrpackExportError(record.name + " has no game folder yet");
                const auto result = export_mrpack(record, folders->game_dir, out, {.with_saves = with_saves});
                // Released before the result is announced, so the version and the install slot are
                // free again by the time the user can react.
                job->release();
                slot->release();
                const std::string text = core->trans("export_success", {{"file", out.string()}});
                core->alert().show_alert(text);
                // A lookup error doesn't undo the export: the success notice is shown first and
                // this one follows as a second.
                if (!result.lookup_error.empty())
                    core->alert().show_alert(core->trans("export_lookup_failed", {{"error", result.lookup_error}}), true);
                core->progressbar().installation_complete(text);
            } catch (const std::exception& error) {
                // The same two releases as on success; skipping them would leave the version busy
                // and block later installs.
                job->release();
                slot->release();
                Logger::error("Export of " + record.name + " to " + out.string() + " failed: " + error.what());
                const std::string text = core->trans("export_error", {{"error", error.what()}});
                core->alert().show_alert(text, true);
                core->progressbar().installation_complete(text);
            }
        },
        [busy_changed = busy_changed_] { busy_changed(); });
    // Reached only once the export has been handed over; each refusal above returns earlier and
    // keeps the dialog open.
    close();
}

}  // namespace quelt
