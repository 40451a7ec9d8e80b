#pragma once
// A list of cards that are painted, not built: one model row per card and one delegate that
// draws every row (picture, title, version, marks, two lines of text, round action buttons) and
// hit-tests the buttons itself. A folder of thousands of mods costs a few strings per row and
// no widget at all, and the view paints only the rows in sight.
// Usage: `auto* list = new CardListView("mods_list"); list->cards()->set_rows(rows);
//         connect(list, &CardListView::action, ...);`.
#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QString>
#include <utility>
#include <vector>

namespace quelt {

class CardDelegate;

// A round button at the right of a card.
struct CardButton {
    QString id;       // what `action` reports ("mod_toggle")
    QString icon;     // Material name
    QString tooltip;  // plain text
    QColor icon_color;
    QColor background;  // invalid: the kit's mini button colour
};

// A small rounded mark after the title ("Off", "→ 1.2.0").
struct CardMark {
    QString text;
    QColor color;
};

struct CardRow {
    QString key;  // what identifies the row to its owner (a file name)
    QString icon;
    QColor icon_color;
    QString title;
    QString version;  // beside the title, may be empty
    std::vector<CardMark> marks;
    QString description;  // may be empty
    QString detail;       // the last line
    bool dimmed = false;  // drawn faint (a disabled entry); the buttons stay clear
    std::vector<CardButton> actions;
};

class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int KEY_ROLE = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void set_rows(std::vector<CardRow> rows);
    const CardRow& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    const std::vector<CardRow>& rows() const { return rows_; }
    // The row with `key`, or -1.
    int find(const QString& key) const;

private:
    std::vector<CardRow> rows_;
};

class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(const QString& object_name, QWidget* parent = nullptr);

    CardListModel* cards() const { return model_; }
    CardDelegate* card_delegate() const { return delegate_; }
    // Where the button `action_id` of the row `key` is, in viewport coordinates, after the row
    // was scrolled into sight; a null point when there is no such row or button.
    QPoint action_point(const QString& key, const QString& action_id);

signals:
    // A button of a card was clicked.
    void action(const QString& key, const QString& action_id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The row and button under `point`; the button is -1 when none.
    std::pair<QModelIndex, int> button_under(const QPoint& point) const;

    CardListModel* model_;
    CardDelegate* delegate_;
    QPersistentModelIndex pressed_;
    int pressed_button_ = -1;
};

}  // namespace quelt
