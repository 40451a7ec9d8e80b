/*
 * Lays its cards out row by row in the order they were added, with the first card's size deciding
 * how many columns fit. Adding a card or resizing the grid places them all again and sets the
 * minimum height to match.
 */
#include "ui/card_grid.h"

#include <algorithm>

namespace quelt {

CardGrid::CardGrid(int spacing, int run_spacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), run_spacing_(run_spacing) {
    setObjectName(QStringLiteral("card_grid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::add_card(QWidget* card) {
    card->setParent(this);
    cards_.push_back(card);
    card->show();
    place_cards();
    updateGeometry();
}

int CardGrid::columns_for(int width) const {
    if (cards_.empty()) return 1;
    const int card = cards_.front()->width();
    // The last column needs no gap after it, so one spacing is added to the width: 1000 wide with
    // cards of 200 and spacing 10 gives 1010 / 210 = 4 columns. A grid narrower than one card
    // still gets one.
    return std::max(1, (width + spacing_) / (card + spacing_));
}

int CardGrid::heightForWidth(int width) const {
    if (cards_.empty()) return 0;
    // Rounds up so a part-filled row counts: 9 cards in 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = (static_cast<int>(cards_.size()) + columns_for(width) - 1) / columns_for(width);
    return rows * cards_.front()->height() + (rows - 1) * run_spacing_;
}

QSize CardGrid::sizeHint() const { return {width(), heightForWidth(width())}; }

void CardGrid::resizeEvent(QResizeEvent*) { place_cards(); }

void CardGrid::place_cards() {
    const int columns = columns_for(width());
    for (size_t i = 0; i < cards_.size(); ++i) {
        QWidget* card = cards_[i];
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        card->move(column * (card->width() + spacing_), row * (card->height() + run_spacing_));
    }
    setMinimumHeight(heightForWidth(width()));
}

}  // namespace quelt
