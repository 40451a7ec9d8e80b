/*
 * Stacks a card's picture and its action button as two pages of one layout and flips between them
 * as the mouse enters and leaves. The owner supplies a callback that is asked on each hover event
 * whether the area is busy; while it says yes, the page stays as it is. Button clicks are passed
 * on as action_pressed, and the owner runs the action.
 */
#include "ui/card/card_picture_area.h"

#include <QHBoxLayout>

#include "ui/theme/theme.h"

namespace quelt {

CardPictureArea::CardPictureArea(std::optional<std::string> image, bool has_action, const QString& action_icon,
                                 std::function<bool(const QWidget*)> is_loading, QWidget* parent, int picture_height)
    : QWidget(parent), image_(std::move(image)), has_action_(has_action), is_loading_(std::move(is_loading)) {
    setObjectName(QStringLiteral("card_picture_area"));
    const Padding pad = Theme::padding("card_image_padding");
    setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    const int height = picture_height > 0 ? picture_height : static_cast<int>(Theme::number("card_image_height"));
    // At most the picture's height: on a card too small for it the picture gives way.
    setMaximumHeight(height + pad.top + pad.bottom);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Takes the member, because the parameter was already moved from. Added first, the picture is
    // page 0 and the button's holder page 1, the indices the switching methods rely on.
    picture_ = new CardPicture(image_, this, height);
    stack_->addWidget(picture_);

    // The button sits centred in a holder so it keeps its round size in the stack.
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new CardActionButton(action_icon, holder);
    row->addWidget(button_, 0, Qt::AlignCenter);
    stack_->addWidget(holder);
    connect(button_, &CardActionButton::clicked, this, &CardPictureArea::action_pressed);
    setAttribute(Qt::WA_Hover);
}

void CardPictureArea::show_button() {
    stack_->setCurrentIndex(1);
    update();
}

void CardPictureArea::show_picture() {
    stack_->setCurrentIndex(0);
    update();
}

void CardPictureArea::enterEvent(QEnterEvent*) {
    if (is_loading_(this)) return;
    if (has_action_) {
        show_button();
    } else {
        show_picture();
    }
}

void CardPictureArea::leaveEvent(QEvent*) {
    // A busy button stays visible after the mouse has gone; VersionCard::release() brings the
    // picture back later.
    if (is_loading_(this)) return;
    show_picture();
}

}  // namespace quelt
