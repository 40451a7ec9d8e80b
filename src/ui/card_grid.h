#pragma once
// A grid of same-size cards that flows into as many columns as fit its width, with one spacing
// inside a row and another between rows. add_card() appends; the grid grows downwards.
#include <QWidget>
#include <vector>

namespace quelt {

class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int spacing, int run_spacing, QWidget* parent = nullptr);

    void add_card(QWidget* card);
    const std::vector<QWidget*>& cards() const { return cards_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns_for(int width) const;
    void place_cards();

    int spacing_;
    int run_spacing_;
    std::vector<QWidget*> cards_;
};

}  // namespace quelt
