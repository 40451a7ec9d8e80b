#pragma once
// Puts a fixed-size window in the middle of the screen's free area (without task bars), made
// smaller where that area is smaller than the window's design size; the pages scroll then.
#include <QSize>
#include <QWidget>

namespace quelt {

// The size a window designed for `wanted` gets on a free area of `available`.
QSize fitted_size(QSize wanted, QSize available);

void fit_and_centre(QWidget* window, QSize wanted);

}  // namespace quelt
