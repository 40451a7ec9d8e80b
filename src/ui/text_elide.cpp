#include "ui/text_elide.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace quelt {

QString elide_lines(const QString& text, const QFont& font, int width, int lines) {
    if (text.isEmpty() || width <= 0 || lines <= 0) return {};
    // Measured as a label measures it, so a text the label's size was made for stays whole.
    if (!text.contains(QChar('\n')) && QFontMetrics(font).horizontalAdvance(text) <= width) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    layout.beginLayout();
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        if (n == lines - 1) {
            // The last line takes the rest of the text, cut where it no longer fits.
            const QString rest = text.mid(line.textStart()).trimmed();
            shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        } else {
            shown << part.trimmed();
        }
    }
    layout.endLayout();
    return shown.join(QChar('\n'));
}

QString elide_line(const QString& text, const QFont& font, int width) { return elide_lines(text, font, width, 1); }

}  // namespace quelt
