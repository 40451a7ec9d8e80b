/*
 * Takes a CurseForge export from the file picker to an installed version. Choosing a file starts a
 * background read that suggests a name and reports whether the file is valid; pressing import
 * reads it again, claims the install slot, closes the dialog and installs on a second worker. The
 * first read only serves the dialog, and the installed record is built from the second. Once the
 * dialog closes, the remaining steps work through the page context and the parent window. The
 * counter file_check_ and the flag importing_ keep overlapping reads and presses apart.
 */
#include "pages/modpacks/curseforge_import_modal.h"

#include "ui/kit/file_picker.h"
#include <QPointer>
#include <QPushButton>

#include "base/log/logger.h"
#include "engine/catalogue/versions.h"
#include "engine/packs/curseforge_manifest.h"
#include "engine/session/app_core.h"
#include "engine/views/pack_import_rules.h"
#include "engine/launch/version_actions.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/file_picker.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

void open_curseforge_import(PageContext& context, QWidget* window) {
    CurseForgeImportModal::open(context, window);
}

CurseForgeImportModal* CurseForgeImportModal::open(PageContext& context, QWidget* window) {
    if (context.core().is_install_session()) {
        context.alert().show_alert(context.trans("installation_already_running"));
        return nullptr;
    }
    // Guarded because open_dialog may delete the dialog; the guard then turns null, and the caller
    // gets null instead of a dangling pointer.
    QPointer<CurseForgeImportModal> dialog(new CurseForgeImportModal(context, window));
    context.alert().open_dialog(dialog);  // deletes the dialog when it cannot be shown
    return dialog.data();
}

CurseForgeImportModal::CurseForgeImportModal(PageContext& context, QWidget* window)
    : ActionDialog(QString::fromStdString(context.trans("curseforge_import_title")), window,
                   {.content_width = static_cast<int>(Theme::number("modal_width"))}),
      app_(context) {
    setObjectName(QStringLiteral("curseforge_import_modal"));
    QWidget* area = content_area();
    QVBoxLayout* layout = column();
    name_ = make_text_field({}, {.label = QString::fromStdString(app_.trans("enter_name"))}, area);
    name_->setObjectName(QStringLiteral("curseforge_name"));
    layout->addWidget(name_);
    auto* pick = ElButton::create({.icon = QStringLiteral("upload_file"),
                                   .on_click = [this] { pick_file(); },
                                   .text = QString::fromStdString(app_.trans("select_curseforge_file"))},
                                  area);
    pick->setObjectName(QStringLiteral("curseforge_pick"));
    layout->addWidget(pick, 0, Qt::AlignLeft);
    file_line_ = theme_label(QString::fromStdString(app_.trans("curseforge_no_file_selected")),
                             "text_secondary", "text_size_xs", 400, area);
    file_line_->setObjectName(QStringLiteral("curseforge_file"));
    file_line_->setWordWrap(true);
    layout->addWidget(file_line_);
    // Kept in a member so that set_importing can switch it off while an import is being prepared.
    import_button_ = add_action(QStringLiteral("curseforge_import"), QString::fromStdString(app_.trans("import")),
                                [this] { import_pack(); });
    add_action(QStringLiteral("curseforge_close"), QString::fromStdString(app_.trans("close")),
               [this] { close(); });
}

void CurseForgeImportModal::pick_file() {
    open_file_picker(this,
                     {.title = QString::fromStdString(app_.trans("select_curseforge_file")),
                      .name_filter = QStringLiteral("CurseForge (*.zip *.json)")},
                     [this](const QString& path) { choose_file(path); });
}

void CurseForgeImportModal::choose_file(const QString& path) {
    // A cancelled picker leaves the earlier choice and its check as they were.
    if (path.isEmpty()) return;
    // Only the latest choice is answered: the check of an earlier file may end after it, and
    // its verdict (a warning, a suggested name) would then speak of a file no longer chosen.
    const std::uint64_t check = ++file_check_;
    selected_source_path_ = path.toStdString();
    // Cleared at once, so that until the new read succeeds nothing from the previous file is taken
    // for this one. After a failed read they stay empty.
    manifest_data_ = json();
    source_kind_.clear();
    file_line_->setText(path);
    // A long path wraps: the dialog grows rather than squeezing the name field.
    adjustSize();
    // An export may be a large archive: it is read on a worker.
    run_in_background(
        this, [source = selected_source_path_] { return packs::load_manifest(source); },
        [this, check](packs::LoadedManifest loaded) {
            // If file A is chosen as check 1 and then file B as check 2, A's late answer carries 1
            // against a counter of 2 and is dropped.
            if (check != file_check_) return;
            manifest_data_ = loaded.manifest;
            source_kind_ = loaded.source_kind;
            // Only a blank field is filled; a name the user typed, or one suggested for an earlier
            // file, is kept.
            if (trimmed(name_->value().toStdString()).empty())
                name_->set_value(QString::fromStdString(packs::suggest_version_name(manifest_data_)));
            emit file_checked(true);
        },
        [this, check](const std::string& error) {
            // An outdated failure is dropped like an outdated success, with neither an alert nor a
            // signal.
            if (check != file_check_) return;
            app_.alert().show_alert(app_.trans("curseforge_manifest_invalid", {{"error", error}}), true);
            emit file_checked(false);
        });
}

void CurseForgeImportModal::import_pack() {
    // A second press while the file is read again would start a second import of the same pack.
    if (importing_) return;
    // Trimmed before the checks, so a name of spaces counts as empty, and the same trimmed name
    // goes into the record.
    const std::string name = trimmed(name_->value().toStdString());
    // The refusal is a translation key, not finished text, so it is translated here with the name
    // filled in.
    if (auto refusal = curseforge_import_refusal(name, app_.core().versions().all(), selected_source_path_)) {
        app_.alert().show_alert(app_.trans(*refusal, {{"name", name}}), true);
        return;
    }
    // Spares reading the file when an install is already running. The slot is claimed only after
    // the read, so this check alone does not settle it.
    if (app_.core().is_install_session()) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    // Set before the read begins, so a press during the read meets the guard at the top.
    set_importing(true);
    // The file is read again: it may have changed since it was chosen.
    run_in_background(
        this, [source = selected_source_path_] { return packs::load_manifest(source); },
        [this, name, source = selected_source_path_](packs::LoadedManifest loaded) {
            // Taken out of the dialog because the callbacks below run after it has closed and must
            // not go through its members.
            PageContext* app = &app_;
            // Uses the manifest just read, not manifest_data_, and the path captured at the press,
            // so the two belong together.
            Version record = curseforge_pack_record(name, loaded.manifest, source, loaded.source_kind);
            // Taken before the worker starts: another install begun while the file was read wins.
            auto slot = InstallSlot::claim(app->core());
            if (!slot) {
                app->alert().show_alert(app->trans("installation_already_running"));
                return;
            }
            // Fetched before the dialog closes. The install is tied to this window rather than to
            // the dialog, which is about to go.
            QWidget* window = parentWidget();
            close();
            app->progressbar().show(app->trans("curseforge_import_started"));
            run_in_background(
                window,
                [record, slot, core = app->core_handle()]() mutable {
                    try {
                        // The lambda is mutable so that the installer gets a record it may change.
                        install_version(record);
                        slot->release();
                        // An empty string means success and anything else is the error text; the
                        // callback below goes by that.
                        return std::string();
                    } catch (const std::exception& error) {
                        // Released on failure as well, or later installs would find the slot still
                        // taken.
                        slot->release();
                        Logger::error("Failed to import CurseForge pack '" + record.name +
                                      "': " + error.what());
                        const std::string text =
                            core->trans("curseforge_import_error", {{"error", error.what()}});
                        core->alert().show_alert(text, true);
                        // The overlay was opened before the worker started, so a failure has to
                        // end it too, here with the error as its closing text.
                        core->progressbar().installation_complete(text);
                        return std::string(error.what());
                    }
                },
                [app, name](std::string failure) {
                    // The worker has already shown the alert and ended the overlay, so there is
                    // nothing left to report, and the user stays on the current page.
                    if (!failure.empty()) return;
                    app->alert().show_alert(app->trans("curseforge_import_success", {{"name", name}}));
                    app->progressbar().installation_complete(app->trans("installation_complete"));
                    app->open_page({PageId::Versions, {}});
                });
        },
        [this](const std::string& error) {
            // The dialog is still open at this point, so the button comes back and another file
            // can be tried.
            set_importing(false);
            app_.alert().show_alert(app_.trans("curseforge_manifest_invalid", {{"error", error}}), true);
        });
}

void CurseForgeImportModal::set_importing(bool importing) {
    // The flag guards import_pack itself, which can also be called without the button; the
    // disabled button only shows that state.
    importing_ = importing;
    if (import_button_) import_button_->setEnabled(!importing);
}

}  // namespace quelt
