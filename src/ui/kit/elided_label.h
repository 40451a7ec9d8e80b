#pragma once
// A label that keeps its whole text and shows as much as its width allows: at most `max_lines`
// lines, the last ending in an ellipsis, the whole text in the tooltip when cut. It re-cuts on
// every resize, so it stays right when a grid or a side bar changes its width.
#include "ui/kit/plain_label.h"

namespace quelt {

class ElidedLabel : public PlainLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int max_lines = 1, QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_text_; }
    bool is_cut() const { return text() != full_text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cut();

    QString full_text_;
    int max_lines_;
};

}  // namespace quelt
