/*
 * Holds the cards in a flat model and turns mouse events on the painted rows into button clicks.
 * The mouse handlers ask button_under which row and button lie under the pointer, using the
 * delegate's own geometry. A press is remembered in pressed_ and pressed_button_, and the matching
 * release emits `action` with the row's key and the button's id. Moves pass the hovered button to
 * the delegate and repaint the rows concerned.
 */
#include "ui/kit/card_list.h"

#include <QMouseEvent>
#include <QScrollBar>

#include "ui/kit/card_delegate.h"

namespace quelt {

int CardListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent must answer 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CardRow& card = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return card.title;
    if (role == KEY_ROLE) return card.key;
    return {};
}

// Replaces all rows in a model reset, which makes persistent indexes invalid. A press or hover
// held across the call thus loses its row, and a release after it does not count as a click on
// whichever row now lies there.
void CardListModel::set_rows(std::vector<CardRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Searches from the top, so with duplicate keys the first row wins.
int CardListModel::find(const QString& key) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key) return static_cast<int>(i);
    return -1;
}

CardListView::CardListView(const QString& object_name, QWidget* parent)
    : QListView(parent), model_(new CardListModel(this)), delegate_(new CardDelegate(this)) {
    setObjectName(object_name);
    setModel(model_);
    setItemDelegate(delegate_);
    // Every card has the same height, so the view lays out thousands of rows without asking
    // each one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves would arrive only while a mouse button is held and hovering would
    // not show.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

QPoint CardListView::action_point(const QString& key, const QString& action_id) {
    const int found = model_->find(key);
    if (found < 0) return {};
    const CardRow& card = model_->row(found);
    const QModelIndex index = model_->index(found);
    // Must come before visualRect, whose answer depends on the scroll position.
    scrollTo(index);
    const QRect item = visualRect(index);
    const int count = static_cast<int>(card.actions.size());
    for (int n = 0; n < count; ++n)
        if (card.actions[static_cast<size_t>(n)].id == action_id) return CardDelegate::button_rect(item, count, n).center();
    return {};
}

// Both the index and the rectangle are taken in viewport coordinates, like the mouse position.
// Below the last card the index is invalid, and it must be checked before row(), which throws when
// out of range.
std::pair<QModelIndex, int> CardListView::button_under(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return {index, -1};
    const int count = static_cast<int>(model_->row(index.row()).actions.size());
    return {index, CardDelegate::button_at(visualRect(index), count, point)};
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    const auto [index, button] = button_under(event->position().toPoint());
    // A press on a card's button is kept from QListView; any other press takes its usual way.
    if (event->button() == Qt::LeftButton && button >= 0) {
        pressed_ = index;
        pressed_button_ = button;
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    // A negative pressed_button_ means that no button press is pending here.
    if (pressed_button_ < 0 || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const auto [index, button] = button_under(event->position().toPoint());
    // A click is a press and a release on the same button, as with a real button.
    const bool clicked = index.isValid() && pressed_ == index && button == pressed_button_;
    // Cleared before the signal goes out, so a listener that re-enters the event loop finds no
    // press pending.
    pressed_ = QPersistentModelIndex();
    pressed_button_ = -1;
    event->accept();
    if (!clicked) return;
    // Copies: whoever hears the click may replace the rows.
    const CardRow& card = model_->row(index.row());
    const QString key = card.key;
    const QString id = card.actions[static_cast<size_t>(button)].id;
    emit action(key, id);
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    const auto [index, button] = button_under(event->position().toPoint());
    if (delegate_->hovered_index() != index || button != delegate_->hovered_button()) {
        // The old row has to be repainted too, and set_hovered is about to overwrite its index.
        if (delegate_->hovered_index().isValid()) update(delegate_->hovered_index());
        delegate_->set_hovered(index, button);
        if (index.isValid()) update(index);
        viewport()->setCursor(button >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QListView::mouseMoveEvent(event);
}

void CardListView::leaveEvent(QEvent* event) {
    if (delegate_->hovered_index().isValid()) update(delegate_->hovered_index());
    delegate_->set_hovered({}, -1);
    viewport()->unsetCursor();
    QListView::leaveEvent(event);
}

}  // namespace quelt
