#pragma once
// How the modpacks page paints one pack: a card with its picture, title, downloads, the start
// of its description, the game versions and the loader. Painted, not built of widgets; the whole
// card is the button that opens the pack's install dialog. PackGridView lays the cards out in
// as many columns as fit, each as wide as the row allows.
#include <QFont>
#include <QListView>
#include <QStyledItemDelegate>

namespace quelt {

class PageContext;

class ModpackCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int PICTURE_SIDE = 64;
    static constexpr int MIN_WIDTH = 300;  // a card narrower than this loses its description
    static constexpr int GAP = 12;         // between two cards

    ModpackCardDelegate(PageContext& app, QObject* parent = nullptr);

    int card_height() const { return height_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PageContext& app_;
    QFont title_font_;
    QFont small_font_;
    int pad_;
    int height_;
};

class PackGridView : public QListView {
    Q_OBJECT
public:
    explicit PackGridView(QWidget* parent = nullptr);
    void set_card_height(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void place();
    int card_height_ = 160;
};

}  // namespace quelt
