#pragma once
// How the mod browser paints one search result: a card with the picture, the title, "by … • …
// downloads", the description, and an install button ("Installed" and dimmed for a mod the
// version has). The rows are painted, not built of widgets; the button is found by hit-testing
// the row, so a click on it asks for the install through install_requested.
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace quelt {

class PageContext;

class ModResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int PICTURE_SIDE = 48;
    static constexpr int ROW_GAP = 8;  // between two cards

    ModResultDelegate(PageContext& app, QObject* parent = nullptr);

    // Where the install button of a row painted in `row_rect` lies.
    QRect button_rect(const QRect& row_rect) const;
    int row_height() const { return row_height_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void install_requested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint_button(QPainter* painter, const QRect& rect, bool installed, bool hovered) const;

    PageContext& app_;
    QFont title_font_;
    QFont small_font_;
    QFont button_font_;
    QString install_text_;
    QString installed_text_;
    int pad_;
    int row_height_;
    int button_width_;
    int hovered_row_ = -1;  // the row whose button is under the mouse
};

}  // namespace quelt
