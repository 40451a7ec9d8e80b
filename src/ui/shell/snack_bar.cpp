/*
 * Shows one wrapped, centred text in a frame that is a child of the window. place() works from the
 * window's present size, so it has to run again after a resize, and pop() shows the frame and
 * starts its end: the timer closes it, and closing deletes it.
 */
#include "ui/shell/snack_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

SnackBar::SnackBar(const QString& message, QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("snack_bar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QFrame#snack_bar { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(css(Theme::op(Theme::number("alpha_modal_bg"), "bg_card")),
                           css(Theme::color("border_light_color"))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* text = new PlainLabel(message, this);
    text->setObjectName(QStringLiteral("snack_bar_text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                            .arg(css(Theme::color("text_color")))
                            .arg(Theme::number("font_weight_medium")));
    layout->addWidget(text);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(Theme::number("snackbar_elevation") * 2);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 160));
    setGraphicsEffect(shadow);
}

QString SnackBar::message() const { return findChild<QLabel*>(QStringLiteral("snack_bar_text"))->text(); }

void SnackBar::place(int bottom) {
    auto* window = parentWidget();
    // Margins: a side bar's width plus 240 at the left, 240 at the right.
    const int left = 240 + static_cast<int>(Theme::number("sidebar_width"));
    const int right = 240;
    const int width = std::max(200, window->width() - left - right);
    // The width is fixed first because adjustSize() needs it to find the wrapped text's height,
    // which the move below subtracts.
    setFixedWidth(width);
    adjustSize();
    // With a side bar of 200, a window 1000 wide gives 320 at x 440. One 500 wide falls back to
    // the minimum of 200, and x drops to 300 to keep the right edge inside.
    move(std::max(0, std::min(left, window->width() - width)), window->height() - bottom - height());
}

void SnackBar::pop(int duration_ms) {
    show();
    raise();
    QTimer::singleShot(duration_ms, this, &QWidget::close);
}

}  // namespace quelt
