#include "ui/kit/switch_action.h"

#include <QPainter>

#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    const auto set = Defaults::switch_();
    thumb_on = property_color(set, "thumb_color_on");
    thumb_off = property_color(set, "thumb_color_off");
    track_on = property_color(set, "track_color_on");
    track_off = property_color(set, "track_color_off");
}

QSize ToggleSwitch::sizeHint() const { return {44, 24}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, 3, width() - 2, height() - 6);
    // Keyboard focus shows as the same primary ring the other controls wear.
    if (hasFocus()) painter.setPen(QPen(Theme::color("primary"), Theme::number("focus_ring_width")));
    else painter.setPen(QPen(Theme::color("border_light_color"), 1));
    painter.setBrush(isChecked() ? track_on : track_off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = height() - 4;
    const double x = isChecked() ? width() - d - 2 : 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? thumb_on : thumb_off);
    painter.drawEllipse(QRectF(x, 2, d, d));
}

ToggleSwitch* SwitchAction::create(const SwitchActionOptions& options, QWidget* parent) {
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(options.key.value_or(QStringLiteral("switch_action")));
    toggle->setProperty("data", options.data);
    // On is a light thumb on the full primary track; off keeps the theme's muted grey thumb on a
    // grey track. Two dark tracks, or one thumb colour for both, read the same at a glance.
    toggle->thumb_on = Theme::color("text_color");
    toggle->track_on = Theme::color("primary");
    toggle->setChecked(options.value);
    set_plain_tooltip(toggle, options.tooltip_message);
    if (options.on_change) QObject::connect(toggle, &ToggleSwitch::toggled, toggle, options.on_change);
    return toggle;
}

}  // namespace quelt
