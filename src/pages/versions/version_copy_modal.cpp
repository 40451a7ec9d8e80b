/*
 * Asks for a name, and for some versions a type, then copies a version on a worker. show_for()
 * opens the dialog unless an installation is running. copy_version() checks the name, closes the
 * dialog, claims first the source version and then the install slot, and starts the worker with
 * both claims. The worker releases them whether the copy succeeds or throws, and reports through
 * the alert and the progress overlay.
 */
#include "pages/versions/version_copy_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/views/version_copy.h"
#include "engine/catalogue/versions.h"
#include "engine/install/launcher.h"
#include "engine/launch/version_actions.h"
#include "engine/session/app_core.h"
#include "engine/views/version_dialog_rules.h"
#include "pages/versions/version_dropdown.h"
#include "pages/versions/versions_page.h"
#include "ui/background_work.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

VersionCopyModal::VersionCopyModal(PageContext& context, Version source, QWidget* page)
    : ActionDialog(QString::fromStdString(context.trans("copy_version_title")),
                   page ? page->window() : nullptr,
                   {.content_width = static_cast<int>(Theme::number("modal_width")),
                    .content_min_height = static_cast<int>(Theme::number("modal_height"))}),
      app_(context),
      source_version_(std::move(source)),
      page_(page) {
    setObjectName(QStringLiteral("version_copy_modal"));
    QVBoxLayout* column = this->column();
    version_name_ = make_text_field(QString::fromStdString(app_.trans("copy_name", {{"name", source_version_.name}})),
                                    {.label = QString::fromStdString(app_.trans("enter_name"))}, this);
    version_name_->setObjectName(QStringLiteral("version_name"));
    column->addWidget(version_name_);

    auto* info = new PlainLabel(QString::fromStdString(app_.trans(
                                "copy_version_info", {{"version", source_version_.name},
                                                      {"client", source_version_.client.value_or("")},
                                                      {"mc_version", source_version_.version.value_or("")}})),
                            this);
    info->setObjectName(QStringLiteral("copy_info"));
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                            .arg(css(Theme::color("text_secondary")))
                            .arg(Theme::number("text_size_sm")));
    column->addWidget(info);

    // For other versions type_select_ stays null, and copy_version() falls back to the source's
    // own client.
    if (source_version_.is_queltcraft()) {
        type_select_ = add_dropdown(column, QStringLiteral("type_select"),
                                    QString::fromStdString(app_.trans("select_client")));
        std::vector<TypeOption> loaders;
        for (const auto& loader : Launcher::loaders())
            loaders.push_back({loader->get_id(), loader->get_name()});
        for (const auto& option : type_options(loaders, VersionDialog::Copy)) {
            type_select_->addItem(QString::fromStdString(option.name), QString::fromStdString(option.id));
        }
        // findData() gives -1 when "minecraft" is not among the options; max turns that into 0, so
        // the first entry is selected instead of none.
        type_select_->setCurrentIndex(std::max(0, type_select_->findData(QStringLiteral("minecraft"))));
    }
    column->addStretch();
    add_action(QStringLiteral("modal_confirm"), QString::fromStdString(app_.trans("copy")),
               [this] { copy_version(); });
    add_action(QStringLiteral("modal_close"), QString::fromStdString(app_.trans("close")),
               [this] { close_modal(); });
}

// Returns null when the dialog was refused. It was never handed to the alert in that case, so it
// is deleted here.
VersionCopyModal* VersionCopyModal::show_for(PageContext& context, const Version& source, QWidget* page) {
    auto* modal = new VersionCopyModal(context, source, page);
    if (!modal->show_modal()) {
        delete modal;
        return nullptr;
    }
    return modal;
}

bool VersionCopyModal::show_modal() {
    // An early refusal, before the player types anything. An installation can still begin while
    // the dialog is open, so copy_version() claims the slot for itself later.
    if (app_.core().is_install_session()) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return false;
    }
    app_.alert().open_dialog(this);
    return true;
}

void VersionCopyModal::close_modal() { app_.alert().close_dialog(this); }

void VersionCopyModal::copy_version() {
    // Trimmed before the check, so "  Copy " is compared with the existing names, and later
    // stored, as "Copy".
    const std::string name = trim_whitespace(version_name_->value().toStdString());
    if (auto problem = new_name_problem(name, app_.core().versions().all())) {
        // The dialog stays open so the name can be changed.
        app_.alert().show_alert(name_problem_text(app_.core().texts(), *problem, name));
        return;
    }
    // Read before the dialog closes, like the name, so the steps after closing need no field.
    const std::string type = type_select_ ? type_select_->currentData().toString().toStdString()
                                          : source_version_.client.value_or("");
    close_modal();
    // The source must not be deleted or started while its folder is read.
    auto job = version_jobs().try_claim(source_version_.version_id);
    // No claim means that another job holds this version, so the copy is given up rather than
    // queued.
    if (!job) {
        app_.alert().show_alert(app_.trans("version_busy"));
        return;
    }
    // A copy reads a whole game folder and shows the progress overlay: it waits its turn like an
    // install, and takes the turn before its worker starts.
    auto slot = InstallSlot::claim(app_.core());
    if (!slot) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    // Done once the claim is held, so the list can show the source's row as busy. The cast gives
    // null for a different page or one already gone, and the refresh is skipped.
    if (auto* versions_page = qobject_cast<VersionsPage*>(page_.data())) versions_page->refresh_busy_rows();
    app_.progressbar().show(app_.trans("copy_in_progress"));
    // The functions below capture this pointer and copies of the values, not the dialog, which has
    // been closed by then.
    PageContext* context = &app_;
    run_in_background(
        page_.data(),
        [core = app_.core_handle(), slot, job, source = source_version_, name, type] {
            try {
                // The namespace is spelled out because the member function of the same name would
                // be found first.
                quelt::copy_version(source, name, type);
                // Both claims are released before any message goes out and before the page is
                // reopened, so the source is free again by the time the player can act on it.
                job->release();
                slot->release();
            } catch (const std::exception& error) {
                job->release();
                slot->release();
                Logger::error("Failed to copy version " + source.name + ": " + error.what());
                // The name can still be refused here, although it was checked before the worker
                // started. That case and an occupied target folder get their own texts; other
                // errors go into the general one with the exception's message.
                const auto* refused = dynamic_cast<const CopyNameRefused*>(&error);
                const auto* occupied = dynamic_cast<const CopyTargetExists*>(&error);
                const std::string text =
                    refused    ? name_problem_text(core->texts(), refused->problem(), name)
                    : occupied ? core->trans("copy_target_exists", {{"folder", occupied->folder().string()}})
                               : core->trans("version_copy_error",
                                             {{"version", source.name}, {"error", error.what()}});
                core->alert().show_alert(text, true);
                // The overlay has to be ended after a failure too, with the error as its closing
                // text.
                core->progressbar().installation_complete(text);
                return false;
            }
            core->alert().show_alert(core->trans("version_copy_success", {{"version", name}}));
            core->progressbar().installation_complete(core->trans("copy_complete"));
            return true;
        },
        [context](bool copied) {
            // The versions page is opened anew so that the copy is listed. After a failure the
            // player stays where they are.
            if (copied) context->open_page({PageId::Versions});
        });
}

}  // namespace quelt
