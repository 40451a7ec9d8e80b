#pragma once
// Drives a painted card list as a player would: finds a row by its key and clicks one of its
// round buttons where the delegate painted it (a real mouse press and release on the viewport,
// so the hit-testing is what is tested).
#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <string>

#include "ui/kit/card_list.h"

namespace quelt::test {

inline QString qs(const std::string& text) { return QString::fromStdString(text); }

inline const CardRow* card_row(CardListView* view, const std::string& key) {
    const int found = view->cards()->find(qs(key));
    return found < 0 ? nullptr : &view->cards()->row(found);
}

inline bool has_action(CardListView* view, const std::string& key, const QString& action) {
    const CardRow* row = card_row(view, key);
    if (!row) return false;
    for (const auto& button : row->actions)
        if (button.id == action) return true;
    return false;
}

inline QStringList card_keys(CardListView* view) {
    QStringList keys;
    for (const auto& row : view->cards()->rows()) keys << row.key;
    return keys;
}

inline QStringList mark_texts(CardListView* view, const std::string& key) {
    QStringList marks;
    if (const CardRow* row = card_row(view, key))
        for (const auto& mark : row->marks) marks << mark.text;
    return marks;
}

// False when the row or its button is not there.
inline bool click_card(CardListView* view, const std::string& key, const QString& action) {
    const QPoint at = view->action_point(qs(key), action);
    if (at.isNull()) return false;
    const QPointF global = view->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
    return true;
}

}  // namespace quelt::test
