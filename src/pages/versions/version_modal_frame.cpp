/*
 * Turns a bare dialog into a titled frame with a content column and two buttons, and returns the
 * column for the caller's fields. The caller names the dialog first, then calls this once, then
 * fills the column; the buttons only run the callbacks passed in.
 */
#include "pages/versions/version_modal_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/el_button.h"
#include "ui/kit/form_field.h"
#include "ui/theme/theme.h"

namespace quelt {

QVBoxLayout* build_version_modal(QDialog* dialog, const QString& title, const QString& confirm_text,
                                 std::function<void()> on_confirm, const QString& close_text,
                                 std::function<void()> on_close) {
    dialog->setModal(true);
    // The dialog deletes itself when closed, so it must be created with new, and pointers to it
    // are invalid afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    // The selector uses the object name, so it must be set before this call; it also keeps the
    // background off child widgets.
    dialog->setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }")
                              .arg(dialog->objectName(), css(Theme::color("bg_list"))));
    auto* layout = new QVBoxLayout(dialog);
    // std::get throws if this default holds something other than a Padding.
    const auto pad = std::get<Padding>(Defaults::alertdialog().at("content_padding"));
    layout->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top), static_cast<int>(pad.right),
                               static_cast<int>(pad.bottom));
    layout->setSpacing(16);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("modal_title"));
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(css(Theme::color("text_color"))));
    layout->addWidget(heading);

    auto* content = new QWidget(dialog);
    content->setObjectName(QStringLiteral("modal_content"));
    // The width is fixed, but the height is only a minimum, so extra fields make the dialog taller
    // instead of squeezing them.
    content->setFixedWidth(static_cast<int>(Theme::number("modal_width")));
    content->setMinimumHeight(static_cast<int>(Theme::number("modal_height")));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    layout->addWidget(content);

    auto* actions = new QHBoxLayout;
    // The stretch takes the free width and pushes both buttons to the right.
    actions->addStretch();
    auto* confirm = ElButton::create({.on_click = std::move(on_confirm), .text = confirm_text}, dialog);
    confirm->setObjectName(QStringLiteral("modal_confirm"));
    auto* close = ElButton::create({.on_click = std::move(on_close), .text = close_text}, dialog);
    close->setObjectName(QStringLiteral("modal_close"));
    actions->addWidget(confirm);
    actions->addWidget(close);
    layout->addLayout(actions);
    return column;
}

QComboBox* add_dropdown(QVBoxLayout* column, const QString& object_name, const QString& label) {
    auto* field = FormField().create(QStringLiteral("dropdown"), label, QString(), {}, {.key = object_name});
    field->setMinimumWidth(0);
    field->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(field);
    auto* combo = field->findChild<QComboBox*>();
    // The names are kept apart so that a search for the plain name finds the combo and not its
    // container.
    field->setObjectName(object_name + QStringLiteral("_field"));
    combo->setObjectName(object_name);
    return combo;
}

}  // namespace quelt
