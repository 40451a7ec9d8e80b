#pragma once
// Paints the rows of a CardListModel in the theme's list card look and finds which of a card's
// round buttons a point falls on. The geometry is one function of the row's rectangle, so
// painting, clicking (CardListView) and tooltips always agree.
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include "ui/kit/card_list.h"

namespace quelt {

// The application's font at the theme size `size_key` (plus `extra_px`) and `weight`: what every
// painted card draws its text with.
QFont painted_font(const char* size_key, int weight = QFont::Normal, int extra_px = 0);

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int BUTTON = 32;
    static constexpr int GAP = 8;  // between cards and between buttons

    explicit CardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The rectangle of button `n` of `count` in a row drawn in `item`.
    static QRect button_rect(const QRect& item, int count, int n);
    // The button under `point` in a row drawn in `item`, or -1.
    static int button_at(const QRect& item, int count, const QPoint& point);
    // The row's height: three lines of text with the card's padding and the gap below.
    static int row_height();

    // The button the mouse is over, drawn highlighted; the view keeps it up to date.
    void set_hovered(const QModelIndex& index, int button);
    QPersistentModelIndex hovered_index() const { return hovered_; }
    int hovered_button() const { return hovered_button_; }

private:
    QPersistentModelIndex hovered_;
    int hovered_button_ = -1;
};

}  // namespace quelt
