/*
 * Builds a line edit with an optional label above it, taking each unset option from the theme's
 * text field defaults. The constructor settles height and padding first, since the style sheet
 * needs both, then sets up the edit's modes and validator, and connects the callbacks last. After
 * that the QLineEdit holds the only copy of the text, which value() and set_value() reach
 * directly.
 */
#include "ui/kit/text_field.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/icons.h"
#include "ui/kit/plain_label.h"

namespace quelt {

Padding text_field_content_padding(std::optional<double> height, std::optional<double> text_size,
                                   bool multiline, std::optional<Padding> given) {
    // The order of the checks matters: a given padding wins even for multi-line fields, and only a
    // single line of known height gets a computed one.
    if (given) return *given;
    const auto defaults = Defaults::textfield();
    auto it = defaults.find("content_padding");
    const Padding fallback = it != defaults.end() ? std::get<Padding>(it->second) : Padding{};
    if (multiline || !height) return fallback;
    const double line_height = text_size.value_or(14) * 1.3;
    // Height 56 with text size 14 leaves 56 - 18.2 = 37.8, so 18.9 above and below. A field lower
    // than its line gets 0 rather than a negative padding.
    const double free_space = std::max(0.0, *height - line_height);
    return Padding{10, free_space / 2, 10, free_space / 2};
}

TextField::TextField(const QString& value, const TextFieldOptions& options, QWidget* parent)
    : QWidget(parent) {
    const auto defaults = Defaults::textfield();
    const double height = options.height.value_or(property_number(defaults, "height", 56));
    const double text_size = options.text_size.value_or(14);
    padding_ = text_field_content_padding(height, text_size, options.multiline.value_or(false),
                                          options.content_padding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (options.label && !options.label->isEmpty()) {
        auto* label = new PlainLabel(*options.label, this);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; font-size: 12px;")
                                 .arg(css(property_color(defaults, "label_style")))
                                 .arg(property_number(defaults, "label_weight", 500)));
        layout->addWidget(label);
    }
    edit_ = new QLineEdit(value, this);
    edit_->setObjectName(QStringLiteral("text_field_edit"));
    edit_->setFixedHeight(static_cast<int>(height));
    if (options.hint_text) edit_->setPlaceholderText(*options.hint_text);
    if (options.password.value_or(false)) {
        edit_->setEchoMode(QLineEdit::Password);
        if (options.can_reveal_password.value_or(false)) {
            auto* reveal = edit_->addAction(icon(QStringLiteral("visibility")), QLineEdit::TrailingPosition);
            // The edit is the connection's context, so the handler cannot outlive the pointer it
            // captures. Each click flips between hidden and plain text.
            connect(reveal, &QAction::triggered, edit_, [edit = edit_] {
                edit->setEchoMode(edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                           : QLineEdit::Password);
            });
        }
    }
    edit_->setReadOnly(options.read_only.value_or(false));
    setEnabled(!options.disabled.value_or(false));
    if (options.input_filter) {
        // The edit owns the validator. Typing is checked against the expression, and Return
        // reports only once the whole text matches; text set from code is not checked.
        edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(*options.input_filter), edit_));
    }
    // Each arg() call fills the lowest-numbered markers left, so the calls must stay in marker
    // order. Padding follows the style sheet order of top, right, bottom, left, and the casts drop
    // fractions: 18.9 becomes 18.
    edit_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border-color: %2; border-radius: %3px;"
                       " padding: %4px %5px %6px %7px; font-size: %8px; }"
                       "QLineEdit:focus { border: %9px solid %10; }")
            .arg(css(options.bgcolor.value_or(property_color(defaults, "bgcolor"))),
                 css(options.border_color.value_or(property_color(defaults, "border_color"))))
            .arg(options.border_radius.value_or(property_number(defaults, "border_radius", 8)))
            .arg(static_cast<int>(padding_.top))
            .arg(static_cast<int>(padding_.right))
            .arg(static_cast<int>(padding_.bottom))
            .arg(static_cast<int>(padding_.left))
            .arg(text_size)
            .arg(Theme::number("focus_ring_width"))
            .arg(css(Theme::color("primary"))));
    if (options.width) setFixedWidth(static_cast<int>(*options.width));
    // Connected after the initial value is in place, so that value is not reported. A later
    // set_value() that alters the text is.
    if (options.on_change) connect(edit_, &QLineEdit::textChanged, this, options.on_change);
    if (options.on_submit) {
        // returnPressed carries no text, so the handler reads it from the edit at that moment.
        connect(edit_, &QLineEdit::returnPressed, this,
                [edit = edit_, cb = options.on_submit] { cb(edit->text()); });
    }
    layout->addWidget(edit_);
}

QString TextField::value() const { return edit_->text(); }
void TextField::set_value(const QString& value) { edit_->setText(value); }

TextField* make_text_field(const QString& value, const TextFieldOptions& options, QWidget* parent) {
    return new TextField(value, options, parent);
}

}  // namespace quelt
