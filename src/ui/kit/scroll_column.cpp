/*
 * Keeps the widgets in a vertical layout that ends in a stretch, which packs them at the top. A
 * bulk fill adds the first slice at once and queues the rest through zero-delay timers. A
 * generation number, raised by each clear, lets a queued slice see that it is stale and stop.
 */
#include "ui/kit/scroll_column.h"

#include <QTimer>

#include <algorithm>

namespace quelt {

ScrollColumn::ScrollColumn(int spacing, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    body_ = new QWidget(this);
    layout_ = new QVBoxLayout(body_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    layout_->addStretch();
    setWidget(body_);
}

void ScrollColumn::clear() {
    ++generation_;
    building_ = false;
    // Stops at one item, the trailing stretch. deleteLater lets a widget's own click handler
    // trigger the clear.
    while (layout_->count() > 1) {
        auto* item = layout_->takeAt(0);
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

void ScrollColumn::add(QWidget* widget) {
    widget->setParent(body_);
    layout_->insertWidget(layout_->count() - 1, widget);
}

QList<QWidget*> ScrollColumn::items() const {
    QList<QWidget*> widgets;
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* widget = layout_->itemAt(i)->widget()) widgets.push_back(widget);
    return widgets;
}

void ScrollColumn::set_items(int count, std::function<QWidget*(int index)> make) {
    clear();
    building_ = true;
    build_slice(generation_, 0, count, make);
}

void ScrollColumn::build_slice(int generation, int from, int count, const std::function<QWidget*(int)>& make) {
    if (generation != generation_) return;
    const int end = std::min(count, from + SLICE);
    for (int i = from; i < end; ++i) add(make(i));
    // A count of 45 gives slices 0-19, 20-39 and 40-44. Up to 20 widgets finish inside set_items,
    // so connect to built() beforehand.
    if (end < count) {
        QTimer::singleShot(0, this, [this, generation, end, count, make] { build_slice(generation, end, count, make); });
        return;
    }
    building_ = false;
    emit built();
}

}  // namespace quelt
