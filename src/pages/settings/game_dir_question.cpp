/*
 * Builds a dialog with the question and four buttons, and reports the choice through two callbacks
 * after this function has returned. Three buttons go through `choose`, which calls `answer`;
 * Cancel and Escape merely close the dialog, and its finished signal then calls `cancelled`. A
 * shared flag keeps one dialog from reporting both.
 */
#include "pages/settings/game_dir_question.h"

#include <QPointer>
#include <memory>

#include "ui/kit/action_dialog.h"
#include "ui/kit/plain_label.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

void ask_game_dir_carry(Alert& alert, const TextLookup& texts, QWidget* window, const QString& old_folder,
                        const QString& new_folder, std::function<void(GameDirAnswer)> answer,
                        std::function<void()> cancelled) {
    // Holds `texts` by reference, so it must be used only while this function runs, never inside a
    // button's callback.
    const auto text = [&texts](const char* key, const NamedValues& values = {}) {
        return QString::fromStdString(texts.trans(key, values));
    };
    auto* dialog = new ActionDialog(text("game_dir_change_title"), window,
                                    {.content_width = static_cast<int>(Theme::number("modal_width_md"))});
    dialog->setObjectName(QStringLiteral("game_dir_question"));
    // The folders are the player's own text: shown plainly, whatever they hold.
    auto* question = new PlainLabel(
        text("game_dir_change_question", {{"old", old_folder.toStdString()}, {"new", new_folder.toStdString()}}),
        dialog->content_area());
    question->setObjectName(QStringLiteral("game_dir_question_text"));
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                .arg(css(Theme::color("text_secondary")))
                                .arg(Theme::number("text_size_medium")));
    dialog->column()->addWidget(question);

    // Shared because the button callbacks and the finished handler all outlive this call and must
    // see the same value.
    auto decided = std::make_shared<bool>(false);
    QPointer<ActionDialog> self(dialog);
    const auto choose = [decided, self, answer](GameDirAnswer chosen) {
        *decided = true;
        // The flag has to be set before this: closing emits finished, which would otherwise report
        // a cancel ahead of the answer.
        if (self) self->close();
        answer(chosen);
    };
    dialog->add_action(QStringLiteral("game_dir_move"), text("game_dir_move"),
                       [choose] { choose({CarryMode::Move}); });
    dialog->add_action(QStringLiteral("game_dir_copy"), text("game_dir_copy"),
                       [choose] { choose({CarryMode::Copy}); });
    // No carry mode stands for the empty start.
    dialog->add_action(QStringLiteral("game_dir_start_empty"), text("game_dir_start_empty"),
                       [choose] { choose({std::nullopt}); });
    dialog->add_action(QStringLiteral("game_dir_cancel"), text("cancel"), [self] {
        if (self) self->close();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [decided, cancelled] {
        // A choice was already reported, so this is just the dialog closing behind it.
        if (*decided) return;
        *decided = true;
        if (cancelled) cancelled();
    });
    alert.open_dialog(dialog);
}

}  // namespace quelt
