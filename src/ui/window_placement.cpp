#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace quelt {

QSize fitted_size(QSize wanted, QSize available) {
    if (available.isEmpty()) return wanted;
    return {std::min(wanted.width(), available.width()), std::min(wanted.height(), available.height())};
}

void fit_and_centre(QWidget* window, QSize wanted) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize size = fitted_size(wanted, area.size());
    window->setFixedSize(size);
    if (!area.isEmpty()) window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace quelt
