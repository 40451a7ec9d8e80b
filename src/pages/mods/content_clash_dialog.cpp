/*
 * Asks what to do about a taken file name and passes the choice on through a callback. The
 * buttons, reject() and the dialog's finished signal all end in reply(), where answered_ lets only
 * the first of them through.
 */
#include "pages/mods/content_clash_dialog.h"

#include <QPointer>
#include <QPushButton>

#include "ui/kit/click_on_enter.h"
#include "ui/kit/plain_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

ContentClashDialog* ContentClashDialog::ask(PageContext& context, QWidget* window, const std::string& name,
                                            const std::string& other_name, Answer answer) {
    // The guarded pointer turns null if open_dialog() deletes the dialog, so the caller gets null
    // and not a dangling pointer.
    QPointer<ContentClashDialog> dialog(new ContentClashDialog(context, window, name, other_name, std::move(answer)));
    context.alert().open_dialog(dialog);  // deletes the dialog when it cannot be shown
    return dialog.data();
}

ContentClashDialog::ContentClashDialog(PageContext& context, QWidget* window, const std::string& name,
                                       const std::string& other_name, Answer answer)
    : ActionDialog(QString::fromStdString(context.trans("content_name_taken_title")), window,
                   {.content_width = static_cast<int>(Theme::number("modal_width_md"))}),
      answer_(std::move(answer)) {
    setObjectName(QStringLiteral("content_clash_dialog"));
    auto* question = new PlainLabel(
        QString::fromStdString(context.trans("content_name_taken", {{"name", name}, {"other", other_name}})),
        content_area());
    question->setObjectName(QStringLiteral("content_clash_question"));
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                .arg(css(Theme::color("text_secondary")))
                                .arg(Theme::number("text_size_medium")));
    column()->addWidget(question);
    add_action(QStringLiteral("content_replace"), QString::fromStdString(context.trans("content_replace")),
               [this] { reply(ContentClash::Replace); });
    add_action(QStringLiteral("content_keep_both"), QString::fromStdString(context.trans("content_keep_both")),
               [this] { reply(ContentClash::KeepBoth); });
    auto* cancel = add_action(QStringLiteral("content_cancel"), QString::fromStdString(context.trans("cancel")),
                              [this] { reply(std::nullopt); });
    // Enter answers only the focused button; a stray Enter never replaces the player's file.
    for (auto* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        click_on_enter(button);
    }
    // Cancel starts with the focus, so pressing Enter right away changes no file.
    cancel->setFocus();
    // However the dialog goes (a key, a restart closing it), the batch waiting on it goes on.
    connect(this, &QDialog::finished, this, [this] { reply(std::nullopt); });
}

// answered_ is set before done(), because done() emits finished, which calls reply() again without
// a choice. After a click on Replace that inner call returns at once and the callback still gets
// Replace; in the other order it would get no value first. The visibility check skips done() when
// the dialog has already closed. The callback comes last, when this dialog is out of the way,
// since it may go on to the next file and its question.
void ContentClashDialog::reply(std::optional<ContentClash> choice) {
    if (answered_) return;
    answered_ = true;
    if (isVisible()) done(choice ? Accepted : Rejected);
    if (answer_) answer_(choice);
}

}  // namespace quelt
