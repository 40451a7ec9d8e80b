#pragma once
// The frame of a version card: a rounded body with a vertical gradient, a thin primary border
// and a soft shadow, holding title, badge and picture area. It grows slightly and its shadow
// deepens under the mouse (animated). Build it through the VersionCard factory.
#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace quelt {

class CardBody : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CardWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE set_scale)
public:
    // `body` becomes a child of the card.
    explicit CardWidget(CardBody* body, QWidget* parent = nullptr);

    double scale() const { return scale_; }
    void set_scale(double value);
    bool is_hovered() const { return hovered_; }
    CardBody* body() const { return body_; }

    // The side of a body before any hover growth, as the theme gives it.
    static int default_side();
    // The body's size before any hover growth; the grid may make it smaller to fill its width.
    QSize base_size() const { return {side_, side_}; }
    void set_side(int side);
    // How far the body sits inside the card at rest: the card is larger than its body by the
    // room for the hover growth and its shadow, and the grid overlaps that room.
    int inset() const { return (width() - side_) / 2; }

signals:
    // Enter or Space on the focused card: the card's own action, as its button would do.
    void activated();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_hovered(bool hovered);
    void place_body();
    void clip_to_rest();

    CardBody* body_;
    QGraphicsDropShadowEffect* shadow_;
    QPropertyAnimation animation_;
    double scale_;
    bool hovered_ = false;
    int side_;
};

}  // namespace quelt
