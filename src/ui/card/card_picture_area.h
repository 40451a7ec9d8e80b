#pragma once
// The lower part of a version card: the picture, swapped for the round action button while the
// mouse is over it (when the card has an action). The card factory decides whether the area is
// busy; a busy area ignores hovering. show_button()/show_picture() switch by hand.
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ui/card/card_action_button.h"
#include "ui/card/card_picture.h"

namespace quelt {

class CardPictureArea : public QWidget {
    Q_OBJECT
public:
    CardPictureArea(std::optional<std::string> image, bool has_action, const QString& action_icon,
                    std::function<bool(const QWidget*)> is_loading, QWidget* parent = nullptr, int picture_height = 0);

    bool is_button_shown() const { return stack_->currentIndex() == 1; }
    CardActionButton* button() const { return button_; }
    CardPicture* picture() const { return picture_; }
    void show_button();
    void show_picture();

signals:
    void action_pressed();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<std::string> image_;
    bool has_action_;
    std::function<bool(const QWidget*)> is_loading_;
    QStackedLayout* stack_;
    CardPicture* picture_ = nullptr;
    CardActionButton* button_ = nullptr;
};

}  // namespace quelt
