#pragma once
// A spinning progress ring for content that is loading (`progress_ring` without a value): an arc
// in the theme's primary colour that turns while the widget is visible.
#include <QTimer>
#include <QWidget>

namespace quelt {

class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int size = 36, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace quelt
