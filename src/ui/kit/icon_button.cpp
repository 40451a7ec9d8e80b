/*
 * Builds a square tool button around one icon, taking each colour or size from the options first
 * and from the theme's icon button defaults otherwise.
 */
#include "ui/kit/icon_button.h"

#include "ui/theme/theme.h"
#include "ui/icons.h"
#include "ui/kit/plain_label.h"

namespace quelt {

QToolButton* make_icon_button(const QString& icon_name, std::function<void()> on_click,
                              const IconButtonOptions& options, QWidget* parent) {
    const auto set = Defaults::iconbutton();
    const int size = options.icon_size.value_or(24);
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("icon_button_") + icon_name.toLower());
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon(icon_name, options.icon_color.value_or(property_color(set, "icon_color")), size));
    button->setIconSize(QSize(size, size));
    // Leaves 8 pixels around the icon on each side: the default size of 24 gives a button of 40 by
    // 40.
    button->setFixedSize(size + 16, size + 16);
    set_plain_tooltip(button, options.tooltip);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                         "QToolButton:hover { background: %3; }"
                                         "QToolButton:focus { border: %4px solid %5; }")
                              .arg(css(options.bgcolor.value_or(property_color(set, "bgcolor"))))
                              .arg(property_number(set, "border_radius", 8))
                              .arg(css(property_color(set, "bgcolor_hovered")))
                              .arg(Theme::number("focus_ring_width"))
                              .arg(css(Theme::color("primary"))));
    // An empty callback is not connected, because calling an empty std::function throws. With the
    // button as context, the connection and the stored callback go when the button does.
    if (on_click) QObject::connect(button, &QToolButton::clicked, button, [cb = std::move(on_click)] { cb(); });
    return button;
}

}  // namespace quelt
