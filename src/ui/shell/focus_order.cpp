#include "ui/shell/focus_order.h"

namespace quelt {

std::vector<QWidget*> tab_stops(QWidget* region) {
    std::vector<QWidget*> stops;
    if (!region) return stops;
    // The round runs through the whole window; only the part inside the region counts.
    for (QWidget* at = region->nextInFocusChain(); at && at != region; at = at->nextInFocusChain()) {
        if ((at->focusPolicy() & Qt::TabFocus) && region->isAncestorOf(at)) stops.push_back(at);
    }
    return stops;
}

void chain_focus(const std::vector<QWidget*>& regions) {
    QWidget* previous = nullptr;
    for (QWidget* region : regions) {
        for (QWidget* stop : tab_stops(region)) {
            if (previous && previous->window() == stop->window()) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

}  // namespace quelt
