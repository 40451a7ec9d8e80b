/*
 * Paints the closed field itself so that a shortened text can stand in for the current one, which
 * stays whole in the combo box. shown_text cuts to the style's edit field, and both paintEvent and
 * update_tooltip use it, so the tooltip appears exactly when the text is cut. The tooltip is
 * renewed on a text change and on a resize.
 */
#include "ui/kit/dropdown_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

#include "ui/kit/plain_label.h"

namespace quelt {

namespace {
// Enough for a short choice ("Auto", "1.20.1") before the field may be squeezed further.
constexpr int MIN_SHOWN_CHARACTERS = 8;
}  // namespace

DropdownBox::DropdownBox(QWidget* parent) : QComboBox(parent) {
    // The size hint then follows the minimum length set below and not the longest item.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(MIN_SHOWN_CHARACTERS);
    connect(this, &QComboBox::currentTextChanged, this, [this] { update_tooltip(); });
}

QRect DropdownBox::text_rect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString DropdownBox::shown_text() const {
    // A pixel of slack at each side, as the style draws the label inset.
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, std::max(0, text_rect().width() - 2));
}

void DropdownBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With nothing selected, the placeholder is drawn uncut in its own palette colour.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else {
        option.currentText = shown_text();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DropdownBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    update_tooltip();
}

void DropdownBox::update_tooltip() {
    const QString whole = currentText();
    set_plain_tooltip(this, shown_text() != whole ? whole : QString());
}

}  // namespace quelt
