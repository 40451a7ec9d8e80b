#pragma once
// A passing notice floating above the footer (or above the progress sheet while that is up); it
// removes itself after `duration_ms`. Made and placed by Alert, which stacks several notices one
// above the other.
#include <QFrame>
#include <QString>

namespace quelt {

class SnackBar : public QFrame {
    Q_OBJECT
public:
    SnackBar(const QString& message, QWidget* window);
    void pop(int duration_ms);
    QString message() const;
    // Sizes the notice for its window and puts its lower edge `bottom` pixels above the window's.
    void place(int bottom);
};

}  // namespace quelt
