/*
 * Builds the boxed settings sections and reflows their fields over 12 columns as the width
 * changes. FormSection::add wraps a field in a padded cell and hands it to ResponsiveGrid, which
 * lays out its cells in place(). That method is reached from add, from resizeEvent and from the
 * layout's own setGeometry; placed_for_ holds the last width class, so repeated calls within one
 * class return at once.
 */
#include "ui/kit/form_section.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <functional>

#include "ui/kit/text_field.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

// Chooses the spans from the width the layout is about to lay out, so the cells never stand in
// the spans of an earlier width, whatever order resize events come in.
class SpanGridLayout : public QGridLayout {
public:
    SpanGridLayout(QWidget* owner, std::function<void(int)> before) : QGridLayout(owner), before_(std::move(before)) {}
    // The callback must run first: QGridLayout::setGeometry sizes the cells by the spans that
    // stand at that moment.
    void setGeometry(const QRect& rect) override {
        before_(rect.width());
        QGridLayout::setGeometry(rect);
    }

private:
    std::function<void(int)> before_;
};

}  // namespace

ResponsiveGrid::ResponsiveGrid(QWidget* parent) : QWidget(parent) {
    grid_ = new SpanGridLayout(this, [this](int width) { place(width); });
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(16);
    // Equal stretch lets empty columns take their share too, so a lone cell of span 4 stays about
    // a third wide.
    for (int column = 0; column < 12; ++column) grid_->setColumnStretch(column, 1);
}

int ResponsiveGrid::span_at(const ColumnSpan& span, int width) {
    if (width >= GRID_LARGE_FROM) return span.large;
    if (width >= GRID_MEDIUM_FROM) return span.medium;
    return span.small;
}

void ResponsiveGrid::add(QWidget* cell, ColumnSpan span) {
    cell->setParent(this);
    cells_.emplace_back(cell, span);
    // Forgets the last class: adding a cell need not change the width class, and place() would
    // then return before giving the new cell a position.
    placed_for_ = -1;
    place(width());
}

void ResponsiveGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(event->size().width());
}

// Fills rows from left to right in the order of adding. At width 800, large spans of 4, 4, 4 and 6
// put the first three at columns 0, 4 and 8; the fourth would reach 18, so it opens row 1 at
// column 0.
void ResponsiveGrid::place(int width) {
    const int size_class = width >= GRID_LARGE_FROM ? 2 : width >= GRID_MEDIUM_FROM ? 1 : 0;
    if (size_class == placed_for_) return;
    placed_for_ = size_class;
    for (auto& [cell, span] : cells_) grid_->removeWidget(cell);
    int row = 0;
    int column = 0;
    for (auto& [cell, span] : cells_) {
        // A span of 0 counts as 1 and one of 20 as 12, so a cell always fits on a fresh row.
        const int taken = std::clamp(span_at(span, width), 1, 12);
        if (column + taken > 12) {
            ++row;
            column = 0;
        }
        grid_->addWidget(cell, row, column, 1, taken, Qt::AlignTop);
        column += taken;
    }
    // Fewer or more rows: the section around the grid takes the new height.
    updateGeometry();
}

FormSection::FormSection(const QString& title, const QString& description, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("form_section"));
    // The object-name selector keeps the box to this frame; labels are QFrames too, and a bare
    // QFrame rule would border them as well.
    setStyleSheet(QStringLiteral("QFrame#form_section { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(css(Theme::color("bg_list")), css(Theme::color("border_color"))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("section_title"));
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold; background: transparent;")
                               .arg(css(Theme::color("text_color"))));
    column->addWidget(heading);
    if (!description.isEmpty()) {
        auto* text = new PlainLabel(description, this);
        text->setObjectName(QStringLiteral("section_description"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                                .arg(css(Theme::color("text_color"))));
        column->addWidget(text);
    }
    grid_ = new ResponsiveGrid(this);
    column->addWidget(grid_);
}

void FormSection::add(QWidget* field, ColumnSpan span) {
    auto* cell = new QWidget;
    auto* padding = new QVBoxLayout(cell);
    padding->setContentsMargins(0, 4, 0, 4);
    stretch_to_cell(field);
    padding->addWidget(field);
    grid_->add(cell, span);
}

void add_text_suffix(TextField* field, const QString& suffix) {
    auto* edit = field->line_edit();
    auto* label = new PlainLabel(suffix, edit);
    label->setObjectName(QStringLiteral("text_suffix"));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(Theme::color("text_secondary"))));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // For a suffix 10 pixels wide the text margin grows by 22 while the label starts 20 from the
    // right edge, which leaves 2 pixels between them.
    const int room = label->sizeHint().width() + 12;
    QMargins margins = edit->textMargins();
    margins.setRight(margins.right() + room);
    edit->setTextMargins(margins);
    // The label follows the field's right edge whatever width the cell gives it.
    class Follow : public QObject {
    public:
        Follow(QLabel* label, QObject* parent) : QObject(parent), label_(label) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                auto* edit = static_cast<QWidget*>(watched);
                const QSize hint = label_->sizeHint();
                label_->setGeometry(edit->width() - hint.width() - 10, (edit->height() - hint.height()) / 2,
                                    hint.width(), hint.height());
            }
            return false;
        }

    private:
        QLabel* label_;
    };
    // Parented to the edit, the filter lives as long as the widget it watches.
    edit->installEventFilter(new Follow(label, edit));
}

void stretch_to_cell(QWidget* field) {
    // A fixed width sets both limits, so both have to be reset.
    field->setMinimumWidth(0);
    field->setMaximumWidth(QWIDGETSIZE_MAX);
}

}  // namespace quelt
