#pragma once
// The kit's drop-down. Its width is the cell's to give: a long choice (a Java path) never makes
// the field, and with it a whole form, wider than the window. A choice longer than the field is
// shortened in the middle, where a path says least, and shown whole as the tooltip.
#include <QComboBox>

namespace quelt {

class DropdownBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropdownBox(QWidget* parent = nullptr);

    // The text the closed field shows at its current width.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect text_rect() const;
    void update_tooltip();
};

}  // namespace quelt
