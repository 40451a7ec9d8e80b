#include "ui/shell/spinner_button.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include "ui/theme/theme.h"

namespace quelt {

SpinnerButton::SpinnerButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("progress_open_button"));
    setCursor(Qt::PointingHandCursor);
    const int size = static_cast<int>(Theme::number("progress_button_size"));
    setFixedSize(size, size);
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
    setHidden(true);
}

QSize SpinnerButton::sizeHint() const { return size(); }

void SpinnerButton::set_shown(bool shown) {
    setHidden(!shown);
    if (!shown) {
        timer_.stop();
        return;
    }
    timer_.start();
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(static_cast<int>(Theme::number("animation_duration_normal")));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SpinnerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::op(Theme::number("alpha_progress_ring_bg"), "bg_header_footer"));
    const double radius = std::min(Theme::number("radius_xl"), width() / 2.0);
    painter.drawRoundedRect(rect(), radius, radius);
    const double ring = Theme::number("progress_ring_size");
    const double stroke = Theme::number("stroke_width_sm");
    QRectF area((width() - ring) / 2 + stroke / 2, (height() - ring) / 2 + stroke / 2, ring - stroke, ring - stroke);
    QPen pen(Theme::color("primary"), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(area, -angle_ * 16, 270 * 16);
}

}  // namespace quelt
