#pragma once
// Material icons drawn from the shipped icon font by ligature name ("home", "settings").
// Call load_icon_font() once after the application object exists, then icon(name, colour, size).
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quelt {

// Registers assets/fonts/MaterialIcons-Regular.ttf; false when the file is missing or broken,
// and icons are then drawn as empty pictures.
bool load_icon_font();
QString icon_font_family();

// `name` is the Material name in any case ("HOME_OUTLINED" or "home_outlined"); the outlined
// variants are drawn with the one style the font has. Results are cached.
QPixmap icon_pixmap(const QString& name, const QColor& color, int size);
QIcon icon(const QString& name, const QColor& color, int size = 24);
QIcon icon(const QString& name);

}  // namespace quelt
