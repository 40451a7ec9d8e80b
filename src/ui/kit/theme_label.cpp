/*
 * Makes text and icon labels on a transparent background; a text label reads its colour and size
 * from the theme once, when it is made.
 */
#include "ui/kit/theme_label.h"

#include "ui/icons.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

QLabel* theme_label(const QString& text, const char* colour, const char* size, int weight, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(css(Theme::color(colour)))
                             .arg(Theme::number(size))
                             .arg(weight));
    return label;
}

QLabel* icon_label(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new PlainLabel(parent);
    label->setPixmap(icon_pixmap(name, colour, size));
    // The label is held to the same square the pixmap is requested in, so a layout can neither
    // stretch nor squeeze it.
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

}  // namespace quelt
