/*
 * Builds the frame of a dialog from top to bottom: heading, content column, row of buttons. The
 * constructor creates all three parts, so a caller can fill column() and call add_action in any
 * order afterwards.
 */
#include "ui/kit/action_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/kit/el_button.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

ActionDialog::ActionDialog(const QString& title, QWidget* window, const ActionDialogOptions& options)
    : RoundedDialog(window, options.background.value_or(Theme::color("bg_list")),
                    Theme::number("radius_md")) {
    setObjectName(QStringLiteral("action_dialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // std::get throws if the default padding is stored as any other type than Padding.
    const auto pad = std::get<Padding>(Defaults::alertdialog().at("content_padding"));
    layout->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top),
                               static_cast<int>(pad.right), static_cast<int>(pad.bottom));
    layout->setSpacing(16);
    auto* heading = new PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("dialog_title"));
    heading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(css(Theme::color("text_color"))));
    layout->addWidget(heading);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("dialog_content"));
    if (options.content_width) content_->setFixedWidth(*options.content_width);
    if (options.content_min_height) content_->setMinimumHeight(*options.content_min_height);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    // The stretch factor gives spare height to the content, while the heading and the buttons keep
    // theirs.
    layout->addWidget(content_, 1);

    actions_ = new QHBoxLayout;
    // This stretch comes first and pushes what is added later to the far end of the row.
    actions_->addStretch();
    layout->addLayout(actions_);
}

// Buttons stand in the order of the calls. The dialog owns the returned button, so the caller must
// not delete it or use it after the dialog is gone.
QPushButton* ActionDialog::add_action(const QString& object_name, const QString& text,
                                      std::function<void()> on_click) {
    auto* button = ElButton::create({.on_click = std::move(on_click), .text = text}, this);
    button->setObjectName(object_name);
    actions_->addWidget(button);
    return button;
}

}  // namespace quelt
