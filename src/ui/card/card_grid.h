#pragma once
// A grid of square cards that fills its width: as many columns as cells of at most `max_side`
// fit, each cell as wide as the row allows, one spacing inside a row and another between rows.
// Cards keep room around their bodies for the hover growth; the grid lays out the bodies, so the
// gaps seen between cards are the spacings. add_card() appends; the grid grows downwards.
#include <QWidget>
#include <vector>

namespace quelt {

class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int spacing, int run_spacing, int max_side, QWidget* parent = nullptr);

    void add_card(QWidget* card);
    // `fresh` takes the place of `old`, which is deleted; nothing happens when `old` is not here.
    void replace_card(QWidget* old, QWidget* fresh);
    const std::vector<QWidget*>& cards() const { return cards_; }
    // The columns and the cell side for a grid `width` wide.
    int columns_for(int width) const;
    int side_for(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int inset() const;
    void place_cards();

    int spacing_;
    int run_spacing_;
    int max_side_;
    std::vector<QWidget*> cards_;
};

}  // namespace quelt
