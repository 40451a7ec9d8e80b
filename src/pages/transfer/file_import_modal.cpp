/*
 * Lets the user name a new version, choose a source and import it under that name. choose_source
 * reads the source on a worker and offers the name it finds; import_source checks the name and
 * source, reads again and passes on to start_import, which claims the install slot, closes the
 * dialog and imports on a further worker. Texts, reader and importer all come from kind_, so the
 * steps are the same for every kind. importing_ holds off a second import and a change of source
 * during the second read.
 */
#include "pages/transfer/file_import_modal.h"

#include <QPointer>
#include <QPushButton>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/views/version_dialog_rules.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FileImportModal* FileImportModal::open(PageContext& context, FileImportKind kind, QWidget* window) {
    if (context.core().is_install_session()) {
        context.alert().show_alert(context.trans("installation_already_running"));
        return nullptr;
    }
    // The QPointer becomes null if open_dialog deletes the dialog, so the caller gets null rather
    // than a dangling pointer.
    QPointer<FileImportModal> dialog(new FileImportModal(context, std::move(kind), window));
    context.alert().open_dialog(dialog);  // deletes the dialog when it cannot be shown
    return dialog.data();
}

FileImportModal::FileImportModal(PageContext& context, FileImportKind kind, QWidget* window)
    : ActionDialog(q(context.trans(kind.title_key)), window,
                   {.content_width = static_cast<int>(Theme::number("modal_width"))}),
      app_(context),
      kind_(std::move(kind)) {
    setObjectName(kind_.object_name);
    QWidget* area = content_area();
    QVBoxLayout* layout = column();
    name_ = make_text_field({}, {.label = q(app_.trans("enter_name"))}, area);
    name_->setObjectName(QStringLiteral("import_name"));
    layout->addWidget(name_);
    auto* picks = new QHBoxLayout;
    for (const auto& choice : kind_.picks) {
        // A copy, because the button's handler keeps its own options with the translated title,
        // which also serves as the button text.
        FilePickerOptions pick = choice.pick;
        pick.title = q(app_.trans(choice.text_key));
        auto* button = ElButton::create(
            {.icon = choice.icon,
             .on_click = [this, pick] { open_file_picker(this, pick, [this](const QString& path) { choose_source(path); }); },
             .text = pick.title},
            area);
        button->setObjectName(choice.object_name);
        picks->addWidget(button);
    }
    picks->addStretch();
    layout->addLayout(picks);
    source_line_ = theme_label(q(app_.trans("curseforge_no_file_selected")), "text_secondary", "text_size_xs", 400, area);
    source_line_->setObjectName(QStringLiteral("import_source"));
    source_line_->setWordWrap(true);
    layout->addWidget(source_line_);
    import_button_ = add_action(QStringLiteral("import_confirm"), q(app_.trans("import")), [this] { import_source(); });
    add_action(QStringLiteral("import_close"), q(app_.trans("close")), [this] { close(); });
}

// An empty path leaves the earlier choice in place. A path that arrives during an import is
// dropped, so source_ stays the one import_source is reading.
void FileImportModal::choose_source(const QString& path) {
    if (path.isEmpty() || importing_) return;
    // Numbers this read. If A is chosen (1) and then B (2), A's late answer carries 1, no longer
    // matches source_check_ and is dropped, whether it succeeded or failed.
    const std::uint64_t check = ++source_check_;
    source_ = path.toStdString();
    source_line_->setText(path);
    adjustSize();
    // An instance or a pack may be a large archive: it is read on a worker.
    run_in_background(
        this, [read = kind_.read_name, source = source_] { return read(source); },
        [this, check](std::string suggested) {
            if (check != source_check_) return;
            // Only a blank field is filled, so a typed name, or one suggested by an earlier
            // source, stays.
            if (trim_whitespace(name_->value().toStdString()).empty()) {
                // A pack names itself: a suggestion, never a page-long name field.
                constexpr int MAX_SUGGESTED = 80;
                // Trimmed after the cut, since cutting at 80 may leave a space at the end.
                name_->set_value(q(suggested).left(MAX_SUGGESTED).trimmed());
            }
            emit source_checked(true);
        },
        [this, check](const std::string& error) {
            if (check != source_check_) return;
            app_.alert().show_alert(app_.trans(kind_.invalid_key, {{"error", error}}), true);
            emit source_checked(false);
        });
}

void FileImportModal::import_source() {
    if (importing_) return;
    // The name is fixed here and travels through the second read, so later edits to the field
    // don't alter the import under way.
    const std::string name = trim_whitespace(name_->value().toStdString());
    // The dialog stays open on every refusal here, so the name or the source can be changed.
    if (auto problem = new_name_problem(name, app_.core().versions().all())) {
        app_.alert().show_alert(name_problem_text(app_.core().texts(), *problem, name), true);
        return;
    }
    if (source_.empty()) {
        app_.alert().show_alert(app_.trans(kind_.missing_key), true);
        return;
    }
    // An early answer only, which spares a pointless read; the claim in start_import is what
    // decides.
    if (app_.core().is_install_session()) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    set_importing(true);
    // Read again: the source may have changed since it was chosen.
    run_in_background(
        this, [read = kind_.read_name, source = source_] { return read(source); },
        [this, name](const std::string&) { start_import(name); },
        [this](const std::string& error) {
            // Makes the button and the source choice usable again, so another source can be tried.
            set_importing(false);
            app_.alert().show_alert(app_.trans(kind_.invalid_key, {{"error", error}}), true);
        });
}

void FileImportModal::start_import(const std::string& name) {
    // The closing callback outlives this dialog, so it captures the context pointer and not the
    // dialog.
    PageContext* app = &app_;
    // Taken before the worker starts: another install begun while the source was read wins.
    auto slot = InstallSlot::claim(app->core());
    if (!slot) {
        set_importing(false);
        app->alert().show_alert(app->trans("installation_already_running"));
        return;
    }
    QWidget* window = parentWidget();
    // Copied before close(), because from there on the worker must not depend on the dialog's
    // members.
    FileImportKind kind = kind_;
    std::string source = source_;
    close();
    app->progressbar().show(app->trans(kind.started_key));
    run_in_background(
        window,
        [kind = std::move(kind), name, source = std::move(source), slot, core = app->core_handle()] {
            try {
                kind.import(name, source);
                // Given back as soon as the import ends, on success here and on failure below, so
                // the slot is already free when the result is announced.
                slot->release();
            } catch (const std::exception& error) {
                slot->release();
                Logger::error("Import of " + source + " as '" + name + "' failed: " + error.what());
                const std::string text = core->trans(kind.error_key, {{"error", error.what()}});
                core->alert().show_alert(text, true);
                core->progressbar().installation_complete(text);
                // False keeps the current page open; the failure has already been shown in both
                // the alert and the overlay.
                return false;
            }
            const std::string text = core->trans(kind.success_key, {{"name", name}});
            core->alert().show_alert(text);
            core->progressbar().installation_complete(text);
            return true;
        },
        [app](bool imported) {
            // The new version's row: the versions page is built anew from the catalogue.
            if (imported) app->open_page({PageId::Versions});
        });
}

void FileImportModal::set_importing(bool importing) {
    importing_ = importing;
    if (import_button_) import_button_->setEnabled(!importing);
}

}  // namespace quelt
