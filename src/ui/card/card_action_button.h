#pragma once
// The round play/download button that replaces a card's picture on hover. It grows a little
// under the mouse and, while busy, shows a turning ring instead of its icon. set_busy(true/false).
#include <QPropertyAnimation>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace quelt {

class CardActionButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE set_scale)
public:
    explicit CardActionButton(const QString& icon_name, QWidget* parent = nullptr);

    double scale() const { return scale_; }
    void set_scale(double value);
    // Busy: the ring replaces the icon and hovering no longer scales the button.
    void set_busy(bool busy);
    bool is_busy() const { return busy_; }
    const QString& icon_name() const { return icon_name_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void animate_to(double scale);

    QString icon_name_;
    double scale_;
    bool busy_ = false;
    int ring_angle_ = 0;
    QTimer ring_timer_;
    QPropertyAnimation animation_;
};

}  // namespace quelt
