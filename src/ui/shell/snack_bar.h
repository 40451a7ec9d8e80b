#pragma once
// A passing notice floating above the footer; it removes itself after `duration_ms`.
// Made by Alert for notices: (new SnackBar(message, window))->pop(duration).
#include <QFrame>
#include <QString>

namespace quelt {

class SnackBar : public QFrame {
    Q_OBJECT
public:
    SnackBar(const QString& message, QWidget* window);
    void pop(int duration_ms);
    QString message() const;

private:
    void place();
};

}  // namespace quelt
