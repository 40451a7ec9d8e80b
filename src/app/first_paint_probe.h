#pragma once
// For the start-up benchmark: with QUELT_REPORT_FIRST_PAINT=1 the launcher prints
// "first paint after N ms" (time since the process started) once its window has painted, then
// quits. watch(window) arms it; without the variable it does nothing.
#include <QObject>

namespace quelt {

class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    static void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool reported_ = false;
};

}  // namespace quelt
