#pragma once
// A label in one of the theme's text sizes and colours: theme_label(text, "text_secondary",
// "text_size_xs"). Weight 400 is normal, 600 semi-bold.
#include <QLabel>
#include <QString>

namespace quelt {

QLabel* theme_label(const QString& text, const char* colour, const char* size, int weight = 400, QWidget* parent = nullptr);

// An icon of the shipped icon font as a label of `size` pixels.
QLabel* icon_label(const QString& name, const QColor& colour, int size, QWidget* parent = nullptr);

}  // namespace quelt
