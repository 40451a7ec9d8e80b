/*
 * Builds a ready QPushButton from the options, filling each colour or size the caller left out
 * from the theme. Colours are written into the style sheet at creation, so a button does not
 * follow a later theme change by itself.
 */
#include "ui/kit/el_button.h"

#include "ui/theme/theme.h"
#include "ui/icons.h"

namespace quelt {

QPushButton* ElButton::create(const ElButtonOptions& options, QWidget* parent) {
    const auto set = Defaults::elevatedbutton();
    const QColor text_color = options.color.value_or(Theme::color("text_color"));
    const QColor background = options.bgcolor.value_or(Theme::color("bg_primary"));
    // std::get throws when the entry holds another type than Padding.
    const Padding padding = std::get<Padding>(set.at("padding"));

    auto* button = new QPushButton(options.text.value_or(QString()), parent);
    button->setObjectName(QStringLiteral("el_button"));
    button->setCursor(Qt::PointingHandCursor);
    if (options.icon) {
        // The icon falls back to the theme's text colour, not to options.color; a caller who
        // recolours the text must set icon_color as well.
        button->setIcon(icon(*options.icon, options.icon_color.value_or(Theme::color("text_color")), 18));
    }
    // arg() fills the lowest marker still left, so the calls must keep the order of the numbers.
    // Of the padding, top and left are read, and the style sheet applies them to the opposite
    // sides too.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4;"
                       " border-radius: %5px; padding: %6px %7px; font-weight: 500; }"
                       "QPushButton:disabled { color: %8; }"
                       "QPushButton:focus { border: %9px solid %10; }")
            .arg(css(background), css(text_color))
            .arg(property_number(set, "border_width", 1))
            .arg(css(property_color(set, "border_color")))
            .arg(property_number(set, "border_radius", 8))
            .arg(padding.top)
            .arg(padding.left)
            .arg(css(Theme::color("text_disabled")))
            .arg(Theme::number("focus_ring_width"))
            .arg(css(Theme::color("primary"))));
    if (options.width) button->setFixedWidth(*options.width);
    // A button beside a field or drop-down is as tall as they are unless the caller says otherwise.
    button->setFixedHeight(options.height ? static_cast<int>(*options.height)
                                          : static_cast<int>(Theme::number("control_height")));
    if (options.expand) button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (options.disabled) button->setEnabled(!*options.disabled);
    button->setVisible(options.visible);
    // Calling an empty std::function throws, so a missing handler becomes one that does nothing.
    auto on_click = options.on_click ? options.on_click : [] {};
    // The lambda holds its own copy of the handler, so the options may be gone by the time of a
    // click.
    QObject::connect(button, &QPushButton::clicked, button, [on_click] { on_click(); });
    return button;
}

}  // namespace quelt
