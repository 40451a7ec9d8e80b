#pragma once
// Texts cut to the room they have: wrapped into at most `lines` lines of `width` pixels, the last
// one ending in an ellipsis when the text does not fit. A word longer than a line is broken
// inside, so a one-word name is cut at its end, never on both sides.
#include <QFont>
#include <QString>

namespace quelt {

QString elide_lines(const QString& text, const QFont& font, int width, int lines);

// One line; the same as elide_lines(text, font, width, 1).
QString elide_line(const QString& text, const QFont& font, int width);

}  // namespace quelt
