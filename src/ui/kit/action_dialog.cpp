#include "ui/kit/action_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/kit/el_button.h"
#include "ui/theme/theme.h"

namespace quelt {

ActionDialog::ActionDialog(const QString& title, QWidget* window) : QDialog(window) {
    setObjectName(QStringLiteral("action_dialog"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog#action_dialog { background: %1; }").arg(css(Theme::color("bg_list"))));
    auto* layout = new QVBoxLayout(this);
    const auto pad = std::get<Padding>(Defaults::alertdialog().at("content_padding"));
    layout->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialog_title"));
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(css(Theme::color("text_color"))));
    layout->addWidget(heading);
    content_ = new QVBoxLayout;
    content_->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    layout->addLayout(content_, 1);
    actions_ = new QHBoxLayout;
    actions_->addStretch();
    layout->addLayout(actions_);
}

QPushButton* ActionDialog::add_action(const QString& object_name, const QString& text, std::function<void()> on_click) {
    auto* button = ElButton::create({.on_click = std::move(on_click), .text = text}, this);
    button->setObjectName(object_name);
    actions_->addWidget(button);
    return button;
}

}  // namespace quelt
