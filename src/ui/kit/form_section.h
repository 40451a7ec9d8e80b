#pragma once
// The boxed sections of the settings pages: a title, an optional description and a grid of 12
// columns in which each field takes a span that depends on the grid's width (small, medium,
// large). FormSection section(title, description); section.add(field, {12, 6, 4});
#include <QFrame>
#include <QString>
#include <vector>

class QGridLayout;

namespace quelt {

class TextField;

struct ColumnSpan {
    int small = 12;
    int medium = 12;
    int large = 12;
};

// Widths (in pixels of the grid) from which the medium and the large spans apply.
constexpr int GRID_MEDIUM_FROM = 576;
constexpr int GRID_LARGE_FROM = 768;

class ResponsiveGrid : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveGrid(QWidget* parent = nullptr);
    void add(QWidget* cell, ColumnSpan span);
    // The span each cell has at `width`.
    static int span_at(const ColumnSpan& span, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);

    QGridLayout* grid_ = nullptr;
    std::vector<std::pair<QWidget*, ColumnSpan>> cells_;
    int placed_for_ = -1;  // the span class the cells were last placed for
};

class FormSection : public QFrame {
    Q_OBJECT
public:
    explicit FormSection(const QString& title, const QString& description = {}, QWidget* parent = nullptr);
    // The cell gets 4 pixels above and below, as every field of these pages.
    void add(QWidget* field, ColumnSpan span);

private:
    ResponsiveGrid* grid_ = nullptr;
};

// A short unit shown at the right end inside a text field ("G" after a memory amount).
void add_text_suffix(TextField* field, const QString& suffix);
// Undoes a fixed width, so the field fills its cell.
void stretch_to_cell(QWidget* field);

}  // namespace quelt
