#include "ui/card/card_grid.h"

#include <algorithm>

#include "ui/card/card_widget.h"

namespace quelt {

CardGrid::CardGrid(int spacing, int run_spacing, int max_side, QWidget* parent)
    : QWidget(parent), spacing_(spacing), run_spacing_(run_spacing), max_side_(std::max(1, max_side)) {
    setObjectName(QStringLiteral("card_grid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::add_card(QWidget* card) {
    card->setParent(this);
    // A card made later would join Tab's round at the window's end: it follows the last card.
    if (!cards_.empty()) QWidget::setTabOrder(cards_.back(), card);
    cards_.push_back(card);
    card->show();
    place_cards();
    updateGeometry();
}

void CardGrid::replace_card(QWidget* old, QWidget* fresh) {
    auto it = std::find(cards_.begin(), cards_.end(), old);
    if (it == cards_.end()) return;
    fresh->setParent(this);
    QWidget::setTabOrder(old, fresh);
    *it = fresh;
    old->hide();
    old->deleteLater();
    fresh->show();
    place_cards();
}

int CardGrid::inset() const {
    if (cards_.empty()) return 0;
    auto* card = qobject_cast<CardWidget*>(cards_.front());
    return card ? card->inset() : 0;
}

int CardGrid::columns_for(int width) const {
    // The bodies use the width inside the room the outer cards keep for their growth.
    const int room = std::max(1, width - 2 * inset());
    // Cells are at most max_side wide: one more column as soon as a row would need wider ones.
    return std::max(1, (room + spacing_ + max_side_ + spacing_ - 1) / (max_side_ + spacing_));
}

int CardGrid::side_for(int width) const {
    const int room = std::max(1, width - 2 * inset());
    const int columns = columns_for(width);
    return std::clamp((room - (columns - 1) * spacing_) / columns, 1, max_side_);
}

int CardGrid::heightForWidth(int width) const {
    if (cards_.empty()) return 0;
    const int columns = columns_for(width);
    const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
    return rows * side_for(width) + (rows - 1) * run_spacing_ + 2 * inset();
}

QSize CardGrid::sizeHint() const { return {width(), heightForWidth(width())}; }

void CardGrid::resizeEvent(QResizeEvent*) { place_cards(); }

void CardGrid::place_cards() {
    if (cards_.empty()) return;
    const int columns = columns_for(width());
    const int side = side_for(width());
    for (QWidget* card : cards_) {
        if (auto* grown = qobject_cast<CardWidget*>(card)) grown->set_side(side);
    }
    // The room kept around a body depends on its side: read once the sides are set.
    const int margin = inset();
    for (size_t i = 0; i < cards_.size(); ++i) {
        QWidget* card = cards_[i];
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // The card's frame is larger than its body by `inset` on each side; the bodies stand
        // `spacing` apart and the first ones keep the frame's room inside the grid.
        const int card_inset = (card->width() - side) / 2;
        card->move(margin + column * (side + spacing_) - card_inset, margin + row * (side + run_spacing_) - card_inset);
    }
    setMinimumHeight(heightForWidth(width()));
}

}  // namespace quelt
