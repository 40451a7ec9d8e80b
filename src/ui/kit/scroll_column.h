#pragma once
// A scrolling column of widgets (lists of cards) with a fixed spacing. Long lists are built a
// slice at a time between events, so a few hundred cards never hold the window still.
// Usage: `column->set_items(count, [](int i) { return make_card(i); });`.
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace quelt {

class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int SLICE = 20;  // widgets made per turn of the event loop

    explicit ScrollColumn(int spacing, QWidget* parent = nullptr);

    // Removes every widget (and any slices still to come).
    void clear();
    void add(QWidget* widget);
    // Replaces the content with `count` widgets from `make`, built in slices.
    void set_items(int count, std::function<QWidget*(int index)> make);
    // Widgets now in the column, in order.
    QList<QWidget*> items() const;
    // True while slices are still being built.
    bool building() const { return building_; }

signals:
    void built();

private:
    void build_slice(int generation, int from, int count, const std::function<QWidget*(int)>& make);

    QWidget* body_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    int generation_ = 0;
    bool building_ = false;
};

}  // namespace quelt
