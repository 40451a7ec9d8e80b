#pragma once
// The button the header shows while work runs in the background: an endless progress ring and,
// beside it, what runs and how far it is ("Installing 1.20.1 · 45%"), cut to fit. A click
// reopens the progress sheet. Owned by ProgressOverlay.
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
    // The words beside the ring (also its tooltip); empty leaves the ring alone.
    void set_label(const QString& label);
    QString label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown_label() const;
    QTimer timer_;
    int angle_ = 0;
    QString label_;
};

}  // namespace quelt
