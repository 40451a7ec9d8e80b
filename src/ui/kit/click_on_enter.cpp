/*
 * Gives a button an event filter that answers Return and keypad Enter with click(); the button
 * owns the filter as its child, so both go together.
 */
#include "ui/kit/click_on_enter.h"

#include <QKeyEvent>
#include <QObject>

namespace quelt {

namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // False lets the key travel on as usual.
        if (!button || !button->isEnabled()) return false;
        button->click();
        // Consumed, so the same key does not also trigger a dialog's default button.
        return true;
    }
};

}  // namespace

void click_on_enter(QAbstractButton* button) { button->installEventFilter(new EnterClicks(button)); }

}  // namespace quelt
