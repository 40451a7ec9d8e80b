#include "ui/card/card_widget.h"

#include <QKeyEvent>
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
    // Keyboard focus: a clear ring in the primary colour inside the border.
    if (parentWidget() && parentWidget()->hasFocus()) {
        painter.setPen(QPen(Theme::color("primary"), 2));
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    }
}

CardWidget::CardWidget(CardBody* body, QWidget* parent)
    : QWidget(parent), body_(body), animation_(this, "scale"), scale_(Theme::number("scale_default")),
      side_(0) {
    setObjectName(QStringLiteral("version_card"));
    setFocusPolicy(Qt::StrongFocus);
    body_->setParent(this);
    set_side(default_side());
    shadow_ = new QGraphicsDropShadowEffect(this);
    body_->setGraphicsEffect(shadow_);
    animation_.setDuration(static_cast<int>(Theme::number("card_animation_duration")));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QPropertyAnimation::finished, this, [this] {
        if (!hovered_) clip_to_rest();
    });
    set_hovered(false);
    place_body();
}

int CardWidget::default_side() { return static_cast<int>(Theme::number("home_card_size")); }

void CardWidget::set_side(int side) {
    // The grid sets every card's side on each of its resizes; most leave it as it was.
    if (side == side_) return;
    side_ = side;
    const double grown = Theme::number("card_hover_scale");
    const int outer = static_cast<int>(std::ceil(side * grown)) + 2 * frame_margin();
    setFixedSize(outer, outer);
    place_body();
    if (!hovered_) clip_to_rest();
}

void CardWidget::clip_to_rest() {
    // At rest the card answers the mouse only over its body and resting shadow, so the room kept
    // for growth never takes a neighbour's hover or click.
    const int shadow = static_cast<int>(std::ceil(Theme::number("card_shadow_blur") / 2 +
                                                  Theme::number("card_shadow_offset_y")));
    const int at = inset() - shadow;
    setMask(QRegion(at, at, side_ + 2 * shadow, side_ + 2 * shadow));
}

void CardWidget::set_scale(double value) {
    scale_ = value;
    place_body();
}

void CardWidget::place_body() {
    const QSize size(static_cast<int>(std::round(side_ * scale_)), static_cast<int>(std::round(side_ * scale_)));
    body_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void CardWidget::set_hovered(bool hovered) {
    hovered_ = hovered;
    if (hovered) {
        // The grown card and its deeper shadow are drawn over the neighbours.
        clearMask();
        raise();
    }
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
void CardWidget::leaveEvent(QEvent*) {
    if (!hasFocus()) set_hovered(false);
}

void CardWidget::focusInEvent(QFocusEvent*) {
    set_hovered(true);
    body_->update();
}

void CardWidget::focusOutEvent(QFocusEvent*) {
    if (!underMouse()) set_hovered(false);
    body_->update();
}

void CardWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}
void CardWidget::resizeEvent(QResizeEvent*) { place_body(); }

}  // namespace quelt
