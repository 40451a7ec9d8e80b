/*
 * Opens a window at its remembered rectangle if enough of that rectangle's top edge is still on a
 * screen, and otherwise centres the design size. Qt is asked for the screens in the outer
 * functions, while the choice of rectangle works on plain sizes and rectangles passed in. The
 * minimum size is set on the window first, because the placement reads it back as a lower bound.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace quelt {

namespace {

// How much of the stored top edge must be on a screen for the player to reach and drag it.
constexpr int REACHABLE_WIDTH = 120;
constexpr int REACHABLE_HEIGHT = 24;

// The size is cut first so that std::clamp gets a lower bound no greater than its upper one;
// otherwise its result is undefined. QRect::right() is left + width - 1, hence the + 1.
QRect within(QRect rect, const QRect& area) {
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

QList<QRect> free_areas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

}  // namespace

QSize fitted_size(QSize wanted, QSize available) {
    // With no screen known the wanted size passes unchanged, not shrunk to nothing.
    if (available.isEmpty()) return wanted;
    return {std::min(wanted.width(), available.width()), std::min(wanted.height(), available.height())};
}

QRect placed_geometry(const std::optional<QRect>& stored, QSize design, QSize minimum,
                      const QList<QRect>& areas, const QRect& primary) {
    if (stored && stored->isValid()) {
        const QRect top_edge(stored->topLeft(), QSize(stored->width(), REACHABLE_HEIGHT));
        for (const QRect& area : areas) {
            const QRect seen = area.intersected(top_edge);
            // On a 1920 wide area at x 0, a window stored at x 1850 shows 70 pixels and is passed
            // over. A window narrower than 120 must show its whole width.
            if (seen.width() < std::min(REACHABLE_WIDTH, stored->width()) || seen.height() < REACHABLE_HEIGHT) continue;
            QRect rect = *stored;
            // Growing to the minimum comes before the cut to the area, so a small screen wins over
            // the minimum.
            rect.setSize(rect.size().expandedTo(minimum));
            return within(rect, area);
        }
    }
    const QSize size = fitted_size(design, primary.size());
    if (primary.isEmpty()) return {QPoint(0, 0), size};
    return {primary.topLeft() + QPoint((primary.width() - size.width()) / 2, (primary.height() - size.height()) / 2),
            size};
}

void place_window(QWidget* window, QSize design, const std::optional<QRect>& stored) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect primary = screen ? screen->availableGeometry() : QRect();
    window->setMinimumSize(primary.isEmpty() ? MIN_WINDOW_SIZE : MIN_WINDOW_SIZE.boundedTo(primary.size()));
    // Lifts the upper limit that an earlier setFixedSize would have left on the window.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect rect = placed_geometry(stored, design, window->minimumSize(), free_areas(), primary);
    window->resize(rect.size());
    window->move(rect.topLeft());
}

void fit_and_centre(QWidget* window, QSize wanted) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize size = fitted_size(wanted, area.size());
    window->setFixedSize(size);
    if (!area.isEmpty()) window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace quelt
