#pragma once
// The keyboard's way through the window. Widgets join Tab's round in the order they are made,
// and the bars are rebuilt after the page each time one is shown, so without help Tab would
// visit the page before the side bar. chain_focus({sidebar, header, page, footer}) puts the
// regions in reading order; inside each, its own order stays.
#include <QWidget>
#include <vector>

namespace quelt {

// The widgets inside `region` that Tab stops at, in their current round order.
std::vector<QWidget*> tab_stops(QWidget* region);
void chain_focus(const std::vector<QWidget*>& regions);

}  // namespace quelt
