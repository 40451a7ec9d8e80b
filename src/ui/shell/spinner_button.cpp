/*
 * Paints a turning ring and an optional label on a button that sets its own size. set_label()
 * measures the cut text and fixes the width, and paintEvent() cuts and draws it with the same font
 * and limit, so both must change together. set_shown() starts and stops the timer that turns the
 * ring.
 */
#include "ui/shell/spinner_button.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include "ui/kit/plain_label.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {
constexpr int LABEL_MAX_WIDTH = 260;
constexpr int LABEL_GAP = 4;
constexpr int LABEL_END_PADDING = 14;

QFont label_font(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(static_cast<int>(Theme::number("text_size_sm")));
    return font;
}
}  // namespace

SpinnerButton::SpinnerButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("progress_open_button"));
    setCursor(Qt::PointingHandCursor);
    const int size = static_cast<int>(Theme::number("progress_button_size"));
    setFixedSize(size, size);
    setFocusPolicy(Qt::TabFocus);
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 12 degrees every 30 ms makes a full turn in 30 steps, about 0.9 seconds.
        angle_ = (angle_ + 12) % 360;
        update();
    });
    // Hidden explicitly, so that showing the parent does not bring the button up before
    // set_shown(true).
    setHidden(true);
}

QSize SpinnerButton::sizeHint() const { return size(); }

QString SpinnerButton::shown_label() const {
    return QFontMetrics(label_font(this)).elidedText(label_, Qt::ElideMiddle, LABEL_MAX_WIDTH);
}

void SpinnerButton::set_label(const QString& label) {
    if (label == label_) return;
    label_ = label;
    const int ring = static_cast<int>(Theme::number("progress_button_size"));
    const int words = label_.isEmpty() ? 0 : QFontMetrics(label_font(this)).horizontalAdvance(shown_label());
    // With a ring of 40 and words 100 wide the button becomes 40 + 4 + 100 + 14 = 158; without a
    // label it is a 40 by 40 square.
    setFixedSize(label_.isEmpty() ? ring : ring + LABEL_GAP + words + LABEL_END_PADDING, ring);
    set_plain_tooltip(this, label_);
    update();
}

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
    // The effect is needed only for the fade; removing it also deletes it, and the button paints
    // directly again.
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
    const double button = Theme::number("progress_button_size");
    // Inset by half the stroke, since the pen draws to both sides of the line: a ring of 20 with a
    // stroke of 2 uses an 18 wide area and still measures 20 outside.
    QRectF area((button - ring) / 2 + stroke / 2, (height() - ring) / 2 + stroke / 2, ring - stroke, ring - stroke);
    QPen pen(Theme::color("primary"), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the minus makes the ring turn
    // clockwise. 270 degrees leave a quarter open.
    painter.drawArc(area, -angle_ * 16, 270 * 16);
    if (label_.isEmpty()) return;
    painter.setPen(Theme::color("text_color"));
    painter.setFont(label_font(this));
    // The 4 added back takes slack from the end padding, so the area is 4 pixels wider than the
    // measured words.
    const QRect words(static_cast<int>(button) + LABEL_GAP, 0, width() - static_cast<int>(button) - LABEL_GAP - LABEL_END_PADDING + 4, height());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, shown_label());
}

}  // namespace quelt
