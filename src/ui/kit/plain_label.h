#pragma once
// Text from servers, archives and mod files reaches labels everywhere: a pack's title, a mod's
// name from its jar, a server's error, the update's changelog. A QLabel left at Qt::AutoText
// renders such text as HTML when it looks like markup, and an <img> naming /dev/zero or a FIFO
// then eats memory or blocks the window for good. So every label of the launcher is a
// PlainLabel, and every tooltip goes through plain_tooltip. No label renders markup; should one
// ever need rich text, a helper here writes the tags itself and escapes each outside piece with
// QString::toHtmlEscaped (tests/tools/plain_text_rule_test.cpp refuses rich text elsewhere).
#include <QLabel>
#include <QString>

namespace quelt {

class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// The tooltip text that QToolTip shows literally. QToolTip picks rich text by
// Qt::mightBeRichText; such text comes back escaped and wrapped as a paragraph, other text as
// it is.
QString plain_tooltip(const QString& text);

// Sets `text` as the widget's tooltip, shown literally.
void set_plain_tooltip(QWidget* widget, const QString& text);

// Shows `text` literally as a tooltip at `global` over `widget` (painted lists, whose parts are
// no widgets); an empty text hides the tooltip.
void show_plain_tooltip(const QPoint& global, const QString& text, QWidget* widget);

}  // namespace quelt
