/*
 * Paints a round button whose diameter follows the animated `scale` property. Mouse enter and
 * leave start the animation, which writes each value through set_scale() and so asks for a
 * repaint. While busy, a timer turns the ring instead, and hovering and clicks have no effect
 * until set_busy(false).
 */
#include "ui/card/card_action_button.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>

#include "ui/theme/theme.h"
#include "ui/icons.h"

namespace quelt {

namespace {

constexpr int RING_STROKE = 3;
constexpr int RING_STEP_MS = 16;

// A theme value other than "ease-out" gives the in-out curve.
QEasingCurve curve() {
    return Theme::text("animation_curve_default") == "ease-out" ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic;
}

}  // namespace

CardActionButton::CardActionButton(const QString& icon_name, QWidget* parent)
    : QWidget(parent), icon_name_(icon_name), scale_(Theme::number("scale_default")), animation_(this, "scale") {
    setObjectName(QStringLiteral("card_action_button"));
    setCursor(Qt::PointingHandCursor);
    // Room for the grown button, so scaling never clips.
    const int side = static_cast<int>(Theme::number("card_action_button_size") * Theme::number("scale_hover")) + 2;
    setFixedSize(side, side);
    animation_.setDuration(static_cast<int>(Theme::number("animation_duration_fast")));
    animation_.setEasingCurve(curve());

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(Theme::number("radius_md") + Theme::number("stroke_width_sm"));
    shadow->setColor(Theme::op(Theme::number("alpha_action_shadow"), "primary"));
    shadow->setOffset(0, Theme::number("padding_xs"));
    setGraphicsEffect(shadow);

    ring_timer_.setInterval(RING_STEP_MS);
    connect(&ring_timer_, &QTimer::timeout, this, [this] {
        // A full turn takes 360 / 8 = 45 steps of 16 ms, or 720 ms.
        ring_angle_ = (ring_angle_ + 8) % 360;
        update();
    });
}

void CardActionButton::set_scale(double value) {
    scale_ = value;
    update();
}

void CardActionButton::set_busy(bool busy) {
    busy_ = busy;
    if (busy) {
        ring_timer_.start();
        animate_to(Theme::number("scale_default"));
    } else {
        ring_timer_.stop();
        // A mouse that came over the button while it was busy sends no second enter event, so its
        // presence is asked for here.
        if (underMouse()) animate_to(Theme::number("scale_hover"));
    }
    update();
}

void CardActionButton::animate_to(double scale) {
    animation_.stop();
    // Starts from the scale shown now, so a mouse that leaves halfway through the growth causes no
    // jump.
    animation_.setStartValue(scale_);
    animation_.setEndValue(scale);
    animation_.start();
}

void CardActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = Theme::number("card_action_button_size") * scale_;
    const QRectF circle(QPointF(width() - diameter, height() - diameter) / 2, QSizeF(diameter, diameter));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color("bg_play_btn"));
    painter.drawEllipse(circle);

    const double icon_size = Theme::number("card_action_icon_size");
    const QRectF icon_box(circle.center() - QPointF(icon_size, icon_size) / 2, QSizeF(icon_size, icon_size));
    if (busy_) {
        QPen pen(Theme::color("play_icon_color"), RING_STROKE);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen paints half its width on either side of the path; 1.5 inwards keeps the ring
        // inside the icon's box.
        const double inset = RING_STROKE / 2.0;
        // Angles count in sixteenths of a degree, counter-clockwise, so the minus turns the ring
        // clockwise. The arc spans 270 degrees and leaves a quarter open.
        painter.drawArc(icon_box.adjusted(inset, inset, -inset, -inset), -ring_angle_ * 16, 270 * 16);
        return;
    }
    painter.drawPixmap(icon_box.toRect(), icon_pixmap(icon_name_, Theme::color("play_icon_color"), static_cast<int>(icon_size)));
}

void CardActionButton::enterEvent(QEnterEvent*) {
    if (!busy_) animate_to(Theme::number("scale_hover"));
}

void CardActionButton::leaveEvent(QEvent*) {
    if (!busy_) animate_to(Theme::number("scale_default"));
}

void CardActionButton::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the button does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !busy_) emit clicked();
}

}  // namespace quelt
