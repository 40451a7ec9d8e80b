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

    // The size of the body before any hover growth.
    static QSize base_size();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void set_hovered(bool hovered);
    void place_body();

    CardBody* body_;
    QGraphicsDropShadowEffect* shadow_;
    QPropertyAnimation animation_;
    double scale_;
    bool hovered_ = false;
};

}  // namespace quelt
