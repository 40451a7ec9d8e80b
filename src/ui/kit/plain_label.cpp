/*
 * Keeps label and tooltip text literal: labels by a fixed text format, tooltips by escaping
 * whatever Qt would take for markup.
 */
#include "ui/kit/plain_label.h"

#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace quelt {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The format first: setText with AutoText would already parse the text.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString plain_tooltip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // The tags stay readable: "<b>x</b>" is escaped and shows as those very characters. Normal
    // white space lets long lines wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void set_plain_tooltip(QWidget* widget, const QString& text) { widget->setToolTip(plain_tooltip(text)); }

void show_plain_tooltip(const QPoint& global, const QString& text, QWidget* widget) {
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(global, plain_tooltip(text), widget);
}

}  // namespace quelt
