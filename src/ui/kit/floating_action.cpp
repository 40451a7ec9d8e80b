/*
 * Turns an options struct into one styled QPushButton: the colours come from the theme's
 * floating-button set, the shape depends on whether there is a text, and the click callback is
 * connected last.
 */
#include "ui/kit/floating_action.h"

#include <stdexcept>

#include "ui/theme/theme.h"
#include "ui/icons.h"
#include "ui/kit/plain_label.h"

namespace quelt {

QPushButton* FloatingAction::create(const FloatingActionOptions& options, QWidget* parent) {
    if (!options.icon && !options.text) {
        throw std::invalid_argument("FloatingActionButton requires at least one of 'icon' or 'text'.");
    }
    const auto set = Defaults::floatingactionbutton();
    // The caller's colour wins, but the set's "bgcolor" is looked up either way, because the
    // argument of value_or is evaluated first.
    const QColor background = options.bgcolor.value_or(property_color(set, "bgcolor"));
    const QColor foreground = property_color(set, "foreground_color");
    const int size = options.mini ? 32 : 40;

    auto* button = new QPushButton(options.text.value_or(QString()), parent);
    button->setObjectName(options.key.value_or(QStringLiteral("floating_action")));
    button->setProperty("floating_action", true);
    button->setProperty("data", options.data);
    button->setCursor(Qt::PointingHandCursor);
    if (options.icon) {
        button->setIcon(icon(*options.icon, foreground, 22));
        button->setIconSize(QSize(22, 22));
    }
    // With a text only the height has a lower bound, so the width can follow the words. An icon
    // alone gets a fixed square, which the radius of size / 2 below turns into a circle: 40 gives
    // 20 px, mini 32 gives 16 px.
    if (options.text) {
        button->setMinimumHeight(size);
    } else {
        button->setFixedSize(size, size);
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: %4px; padding: 0 %5px; }"
                                         "QPushButton:hover { border-color: %6; }")
                              .arg(css(background), css(foreground), css(Theme::color("border_light_color")))
                              .arg(size / 2)
                              .arg(options.text ? 14 : 0)
                              .arg(css(Theme::color("primary"))));
    set_plain_tooltip(button, options.tooltip_message);
    // The callback is copied into the connection, so `options` may go away once create returns.
    if (options.on_click) {
        QObject::connect(button, &QPushButton::clicked, button, [cb = options.on_click] { cb(); });
    }
    return button;
}

}  // namespace quelt
