/*
 * Lets a page go at once or first asks what to do with its unsaved edits. The answer handlers and
 * the dialog's finished signal share one flag, so that closing the dialog after Save or Discard is
 * not also taken as a wish to stay. The function returns as soon as the question is open; leave or
 * stay runs later from a handler.
 */
#include "ui/shell/leave_guard.h"

#include <QPointer>
#include <memory>

#include "ui/editable_page.h"
#include "ui/kit/action_dialog.h"
#include "ui/kit/plain_label.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

void leave_page(QWidget* page, Alert& alert, const TextLookup& texts, std::function<void()> leave,
                std::function<void()> stay) {
    // A null page also fails the cast, so it is left without a question.
    auto* editable = dynamic_cast<EditablePage*>(page);
    if (!editable || !editable->has_unsaved_edits()) {
        leave();
        return;
    }
    const auto text = [&texts](const char* key) { return QString::fromStdString(texts.trans(key)); };
    auto* dialog = new ActionDialog(text("unsaved_changes_title"), page->window(),
                                    {.content_width = static_cast<int>(Theme::number("modal_width"))});
    dialog->setObjectName(QStringLiteral("unsaved_changes_dialog"));
    auto* question = new PlainLabel(text("unsaved_changes_question"), dialog->content_area());
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                .arg(css(Theme::color("text_secondary")))
                                .arg(Theme::number("text_size_medium")));
    dialog->column()->addWidget(question);

    // Each answer runs once; closing the question any other way keeps the page.
    auto decided = std::make_shared<bool>(false);
    // The page can be destroyed while the question is open. This pointer also vouches for the bare
    // `editable` pointer, which refers to the same object.
    QPointer<QWidget> watched(page);
    QPointer<ActionDialog> self(dialog);
    // The flag must be set before close(), since closing emits finished and its handler would
    // otherwise call stay. If the page has gone there is nothing to save, so the answer becomes
    // stay. Otherwise save_edits() reports the outcome, and a failed save keeps the page.
    dialog->add_action(QStringLiteral("unsaved_save"), text("save"), [decided, watched, editable, self, leave, stay] {
        *decided = true;
        if (self) self->close();
        if (!watched) return stay();
        editable->save_edits([leave, stay](bool saved) { saved ? leave() : stay(); });
    });
    dialog->add_action(QStringLiteral("unsaved_discard"), text("discard"), [decided, self, leave] {
        *decided = true;
        if (self) self->close();
        leave();
    });
    // Cancel leaves the flag false on purpose: the finished handler then calls stay, just as for
    // Escape.
    dialog->add_action(QStringLiteral("unsaved_cancel"), text("cancel"), [self] {
        if (self) self->close();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [decided, stay] {
        if (!*decided) {
            *decided = true;
            stay();
        }
    });
    alert.open_dialog(dialog);
}

}  // namespace quelt
