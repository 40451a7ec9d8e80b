#include "ui/card/card_widget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/theme/theme.h"

namespace quelt {

namespace {

// Room around the body for the grown card and its deepest shadow.
int frame_margin() {
    return static_cast<int>(std::ceil(Theme::number("card_hover_shadow_blur") / 2 + Theme::number("card_hover_shadow_offset_y")));
}

}  // namespace

void CardBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = Theme::number("card_border_width");
    const double radius = Theme::number("card_border_radius");
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, Theme::op(Theme::number("alpha_card_gradient_start"), "bg_card"));
    gradient.setColorAt(1, Theme::op(Theme::number("alpha_card_gradient_end"), "bg_card"));
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(Theme::op(Theme::number("card_border_opacity"), "primary"), border));
    painter.drawPath(path);
}

CardWidget::CardWidget(CardBody* body, QWidget* parent)
    : QWidget(parent), body_(body), animation_(this, "scale"), scale_(Theme::number("scale_default")) {
    setObjectName(QStringLiteral("version_card"));
    body_->setParent(this);
    const QSize base = base_size();
    const double grown = Theme::number("card_hover_scale");
    setFixedSize(static_cast<int>(std::ceil(base.width() * grown)) + 2 * frame_margin(),
                 static_cast<int>(std::ceil(base.height() * grown)) + 2 * frame_margin());
    shadow_ = new QGraphicsDropShadowEffect(this);
    body_->setGraphicsEffect(shadow_);
    animation_.setDuration(static_cast<int>(Theme::number("card_animation_duration")));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    set_hovered(false);
    place_body();
}

QSize CardWidget::base_size() {
    const int side = static_cast<int>(Theme::number("home_card_size"));
    return {side, side};
}

void CardWidget::set_scale(double value) {
    scale_ = value;
    place_body();
}

void CardWidget::place_body() {
    const QSize base = base_size();
    const QSize size(static_cast<int>(std::round(base.width() * scale_)), static_cast<int>(std::round(base.height() * scale_)));
    body_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void CardWidget::set_hovered(bool hovered) {
    hovered_ = hovered;
    const std::string prefix = hovered ? "card_hover_shadow_" : "card_shadow_";
    // A drop shadow has no spread of its own: spread widens the blur instead.
    shadow_->setBlurRadius(Theme::number(prefix + "blur") + 2 * Theme::number(prefix + "spread"));
    shadow_->setColor(Theme::op(Theme::number(prefix + "opacity"), "primary"));
    shadow_->setOffset(0, Theme::number(prefix + "offset_y"));
    animation_.stop();
    animation_.setStartValue(scale_);
    animation_.setEndValue(Theme::number(hovered ? "card_hover_scale" : "scale_default"));
    animation_.start();
}

void CardWidget::enterEvent(QEnterEvent*) { set_hovered(true); }
void CardWidget::leaveEvent(QEvent*) { set_hovered(false); }
void CardWidget::resizeEvent(QResizeEvent*) { place_body(); }

}  // namespace quelt
