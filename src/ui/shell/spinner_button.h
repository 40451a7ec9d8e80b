#pragma once
// The small round button with an endless progress ring that the header shows while work runs
// in the background; a click reopens the progress sheet. Owned by ProgressOverlay.
#include <QAbstractButton>
#include <QTimer>

namespace quelt {

class SpinnerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SpinnerButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Shown with a short fade; the ring only turns while the button can be seen.
    void set_shown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace quelt
