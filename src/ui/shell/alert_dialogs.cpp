/*
 * Lays out a warning and a yes/no question as one column of labels that ends in a row of buttons,
 * with colours and sizes read from the theme while the dialog is built. The warning reports
 * nothing back: its close button simply accepts. The question brings both buttons, and each
 * dismissal that reaches reject(), together in reply(). That method lets only the first answer
 * through, closes the dialog and then runs the callback.
 */
#include "ui/shell/alert_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/icons.h"
#include "ui/kit/click_on_enter.h"
#include "ui/kit/el_button.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

const QColor AMBER_400(0xFF, 0xCA, 0x28);

QString q(const std::string& text) { return QString::fromStdString(text); }

// Appends the button row at the bottom of the column, so it has to be called after the other
// content is added. With "end" a stretch goes in before any button and pushes them all to the far
// side; with another value there is no stretch and the buttons spread over the row's width.
QHBoxLayout* actions_row(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (Theme::text("modal_actions_alignment") == "end") row->addStretch();
    column->addLayout(row);
    return row;
}

}  // namespace

// The dialog itself has the fixed width, so a long message wraps and makes it taller, not wider.
WarningDialog::WarningDialog(const TextLookup& texts, const QString& message, const ActionMaker& actions,
                             QWidget* window)
    : RoundedDialog(window, Theme::op(0.98, "bg_card"), 16), message_(message) {
    setObjectName(QStringLiteral("warning_dialog"));
    setFixedWidth(static_cast<int>(Theme::number("modal_width_md")));

    auto* column = new QVBoxLayout(this);
    const auto pad = Theme::padding("modal_padding");
    column->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    column->setSpacing(12);

    auto* badge = new PlainLabel(this);
    // A 32 pixel icon centred in the 56 pixel square leaves (56 - 32) / 2 = 12 pixels of tinted
    // background on each side.
    badge->setPixmap(icon_pixmap(QStringLiteral("warning_rounded"), AMBER_400, 32));
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(css(Theme::op(0.15, AMBER_400))));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = new PlainLabel(q(texts.trans("warning")), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 18px;").arg(css(Theme::color("text_color"))));
    column->addWidget(title);

    auto* text = new PlainLabel(message, this);
    text->setObjectName(QStringLiteral("warning_message"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // Lets the user select and copy the message, for instance to report an error.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 400; font-size: 14px; padding: 8px 0;")
                            .arg(css(Theme::color("text_secondary"))));
    column->addWidget(text);

    auto* row = actions_row(column);
    // Both tests are needed: calling an empty std::function throws, and a maker may return null to
    // add nothing. The maker runs inside this constructor, before the close button exists, so it
    // can use the dialog as a parent but not look for its other controls.
    if (actions) {
        if (auto* extra = actions(this)) row->addWidget(extra);
    }
    auto* close = new QPushButton(q(texts.trans("close")), this);
    close->setObjectName(QStringLiteral("warning_close"));
    close->setCursor(Qt::PointingHandCursor);
    // The first arg() call fills %1 and %2 together, and each later one fills the lowest number
    // left. The calls must therefore stay in the order colour, hover background, ring width, ring
    // colour.
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " border-radius: 8px; padding: 8px 16px; font-weight: 600; }"
                                        "QPushButton:hover { background: %2; }"
                                        "QPushButton:focus { border: %3px solid %4; }")
                             .arg(css(AMBER_400), css(Theme::op(0.1, AMBER_400)))
                             .arg(Theme::number("focus_ring_width"))
                             .arg(css(Theme::color("primary"))));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    // The focus starts on Close, not on the extra control before it, so a first key press
    // dismisses the warning and does not start the extra action.
    close->setFocus();
}

ConfirmDialog::ConfirmDialog(const TextLookup& texts, const QString& title, const QString& question,
                             std::function<void(bool)> answer, QWidget* window)
    : RoundedDialog(window, Theme::op(Theme::number("alpha_modal_bg"), "bg_card"), Theme::number("radius_md")),
      answer_(std::move(answer)) {
    setObjectName(QStringLiteral("confirm_dialog"));

    auto* column = new QVBoxLayout(this);
    const auto pad = Theme::padding("modal_padding");
    column->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    column->setSpacing(14);
    auto* heading = new PlainLabel(title, this);
    heading->setWordWrap(true);
    // The heading's fixed width is what gives this dialog its width; the question below wraps
    // within it.
    heading->setFixedWidth(static_cast<int>(Theme::number("modal_width_md")));
    heading->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; font-size: %3px;")
                               .arg(css(Theme::color("text_color")))
                               .arg(Theme::number("font_weight_bold"))
                               .arg(Theme::number("text_size_xl")));
    column->addWidget(heading);
    auto* text = new PlainLabel(question, this);
    text->setObjectName(QStringLiteral("confirm_question"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                            .arg(css(Theme::color("text_secondary")))
                            .arg(Theme::number("text_size_medium")));
    column->addWidget(text);

    auto* row = actions_row(column);
    // The handlers capture the bare dialog pointer, which holds because the buttons are created as
    // its children and go with it.
    auto* yes = ElButton::create({.on_click = [this] { reply(true); }, .text = q(texts.trans("yes"))}, this);
    yes->setObjectName(QStringLiteral("confirm_yes"));
    auto* no = ElButton::create({.on_click = [this] { reply(false); }, .text = q(texts.trans("no"))}, this);
    no->setObjectName(QStringLiteral("confirm_no"));
    // No default button: Enter answers only the button that has the focus, and a stray Enter
    // never says yes.
    for (auto* button : findChildren<QPushButton*>()) {
        // Qt turns autoDefault on for push buttons inside a dialog, so clearing the default flag
        // alone would let a focused button become the default again.
        button->setAutoDefault(false);
        button->setDefault(false);
        click_on_enter(button);
    }
    row->addWidget(yes);
    row->addWidget(no);
    no->setFocus();
}

// The flag is set before done(), so a second click or an Escape arriving while the dialog closes
// stops at the guard. Escape traces as reject(), reply(false), done(Rejected) and then the
// callback with false; the base reject() is not needed. The callback is read from the dialog after
// done(), so a slot on finished() must not delete the dialog directly; deleteLater() is fine.
void ConfirmDialog::reply(bool yes) {
    if (answered_) return;
    answered_ = true;
    // Closed first, so the answer's work (a download, a new dialog) starts on a clear window.
    done(yes ? Accepted : Rejected);
    if (answer_) answer_(yes);
}

}  // namespace quelt
