#pragma once
// Where the launcher's windows open: at their design size in the middle of the screen's free area
// (without task bars), or where the player left the main window if that place is still on a
// screen. Windows never get smaller than a size that still fits a 1024x600 screen.
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

namespace quelt {

// The smallest main window: the side bar and a page column still fit, on a 1024x600 screen
// with a task bar.
inline constexpr QSize MIN_WINDOW_SIZE{960, 540};

// The size a window designed for `wanted` gets on a free area of `available`.
QSize fitted_size(QSize wanted, QSize available);

// The window's rectangle: `stored` when its top edge (where it is dragged from) lies on one of
// `areas`, moved and cut to lie wholly on that area; else `design` fitted and centred on
// `primary`. Never smaller than `minimum` where the area has the room.
QRect placed_geometry(const std::optional<QRect>& stored, QSize design, QSize minimum,
                      const QList<QRect>& areas, const QRect& primary);

// Sizes and places `window` by placed_geometry over the screens' free areas, and lets the player
// resize it down to MIN_WINDOW_SIZE (or the screen, where that is smaller).
void place_window(QWidget* window, QSize design, const std::optional<QRect>& stored = std::nullopt);

// The old fixed placement, for windows that are not resized (the offline notice).
void fit_and_centre(QWidget* window, QSize wanted);

}  // namespace quelt
