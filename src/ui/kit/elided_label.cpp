#include "ui/kit/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "ui/text_elide.h"

namespace quelt {

ElidedLabel::ElidedLabel(const QString& text, int max_lines, QWidget* parent)
    : PlainLabel(parent), full_text_(text), max_lines_(std::max(1, max_lines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    cut();
}

void ElidedLabel::set_full_text(const QString& text) {
    full_text_ = text;
    cut();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    // As wide as the whole text on one line; the layout narrows it where there is less room.
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int lines = std::min<int>(max_lines_, std::max<qsizetype>(1, text().count(QChar('\n')) + 1));
    return {metrics.horizontalAdvance(full_text_) + m.left() + m.right() + 2,
            lines * metrics.lineSpacing() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(QChar(0x2026)) + m.left() + m.right(), sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    PlainLabel::resizeEvent(event);
    cut();
}

void ElidedLabel::changeEvent(QEvent* event) {
    PlainLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) cut();
}

void ElidedLabel::cut() {
    const int room = contentsRect().width();
    // Before the first layout the label has no width yet: show the text whole until it has one.
    const QString shown = room > 0 ? elide_lines(full_text_, font(), room, max_lines_) : full_text_;
    if (shown != text()) {
        const bool lines_changed = shown.count(QChar('\n')) != text().count(QChar('\n'));
        setText(shown);
        if (lines_changed) updateGeometry();
    }
    const QChar ellipsis(0x2026);
    set_plain_tooltip(this, shown.contains(ellipsis) && !full_text_.contains(ellipsis) ? full_text_ : QString());
}

}  // namespace quelt
