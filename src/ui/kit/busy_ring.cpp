/*
 * Turns a 270-degree arc by 12 degrees at each 30 ms tick, so a full turn takes 30 ticks or 900
 * ms; the timer runs only between showEvent and hideEvent.
 */
#include "ui/kit/busy_ring.h"

#include <QPainter>

#include <algorithm>

#include "ui/theme/theme.h"

namespace quelt {

BusyRing::BusyRing(int size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("busy_ring"));
    setFixedSize(size, size);
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

void BusyRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int stroke = std::max(2, width() / 10);
    QPen pen(Theme::color("primary"), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen's width falls outside the arc's path, so the inset keeps the stroke from being
    // clipped.
    const QRectF box(stroke, stroke, width() - 2.0 * stroke, height() - 2.0 * stroke);
    // Qt counts in sixteenths of a degree, counter-clockwise; the minus turns the ring clockwise.
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusyRing::showEvent(QShowEvent* event) {
    timer_.start();
    QWidget::showEvent(event);
}

void BusyRing::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace quelt
