#include "ui/card/version_card.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/card/card_picture_area.h"
#include "ui/card/card_widget.h"
#include "ui/gui_thread.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

QLabel* make_title(const QString& text, QWidget* parent) {
    // At most card_title_max_lines lines, the last ending in an ellipsis; cut again whenever the
    // grid gives the card another width.
    auto* title = new ElidedLabel(text, static_cast<int>(Theme::number("card_title_max_lines")), parent);
    title->setObjectName(QStringLiteral("card_title"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(static_cast<int>(Theme::number("card_title_size")));
    font.setWeight(static_cast<QFont::Weight>(Theme::number("font_weight_bold")));
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(Theme::color("text_color"))));
    const Padding pad = Theme::padding("card_title_padding");
    title->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Room for the longest title whatever this one's length, so the badges and pictures of a
    // row stand at one height; a short title sits in the middle of it.
    const int lines = static_cast<int>(Theme::number("card_title_max_lines"));
    title->setFixedHeight(lines * QFontMetrics(font).lineSpacing() + static_cast<int>(pad.top + pad.bottom));
    return title;
}

QWidget* make_badge(const QString& text, QWidget* parent) {
    auto* holder = new QWidget(parent);
    const Padding outer = Theme::padding("card_badge_container_padding");
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(outer.left, outer.top, outer.right, outer.bottom);
    // As wide as its text, at most the card's width; a longer text ends in an ellipsis.
    auto* badge = new ElidedLabel(text, 1, holder);
    badge->setObjectName(QStringLiteral("card_badge"));
    QFont font = badge->font();
    font.setPixelSize(static_cast<int>(Theme::number("card_badge_text_size")));
    font.setWeight(static_cast<QFont::Weight>(Theme::number("font_weight_semibold")));
    badge->setFont(font);
    badge->setAlignment(Qt::AlignCenter);
    const int pad_h = static_cast<int>(Theme::number("card_badge_padding_h"));
    const int pad_v = static_cast<int>(Theme::number("card_badge_padding_v"));
    // The padding belongs to the label's box, so the text is cut inside it.
    badge->setContentsMargins(pad_h, pad_v, pad_h, pad_v);
    // The style engine draws square corners on a box lower or narrower than two radii, and a
    // small badge text with its padding is lower than that.
    const int radius = static_cast<int>(Theme::number("card_badge_radius"));
    badge->setMinimumSize(2 * radius, 2 * radius);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                             .arg(css(Theme::color("text_color")), css(Theme::color("bg_play_btn")))
                             .arg(radius));
    row->addWidget(badge, 0, Qt::AlignCenter);
    return holder;
}

}  // namespace

QWidget* VersionCard::create(const CardContent& content) {
    auto* body = new CardBody;
    auto* column = new QVBoxLayout(body);
    // Below the picture as much room to the border as above the title.
    column->setContentsMargins(0, 0, 0, static_cast<int>(Theme::padding("card_title_padding").top));
    column->setSpacing(static_cast<int>(Theme::number("spacing_none")));
    column->addWidget(make_title(content.title, body));
    if (content.show_badge && !content.subtitle.isEmpty()) column->addWidget(make_badge(content.subtitle, body));
    int picture_height = 0;
    if (!content.status.isEmpty()) {
        auto* status = new PlainLabel(content.status, body);
        status->setObjectName(QStringLiteral("card_status"));
        status->setTextFormat(Qt::PlainText);
        status->setAlignment(Qt::AlignCenter);
        status->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent;")
                                  .arg(css(Theme::color("primary"))));
        column->addWidget(status);
        // The card keeps its square: the status line's room comes out of the picture.
        picture_height = static_cast<int>(Theme::number("card_image_height")) - status->sizeHint().height();
    }

    auto is_loading = [this](const QWidget* area) { return loading_containers_.count(area) > 0; };
    auto* area = new CardPictureArea(content.image, static_cast<bool>(content.action), content.action_icon, is_loading, body,
                                     picture_height);
    column->addWidget(area);
    // Spare room goes below the picture, which follows the title and badge directly; a small
    // card takes its missing room out of the picture.
    column->addStretch(1);
    if (content.action) {
        connect(area, &CardPictureArea::action_pressed, this, [this, area, action = content.action] { press(area, action); });
    }
    connect(area, &QObject::destroyed, this, [this, area] { loading_containers_.erase(area); });
    auto* card = new CardWidget(body);
    if (content.action) {
        // Enter or Space on a focused card does what its button does, and shows the button so
        // the busy ring is seen.
        connect(card, &CardWidget::activated, this, [this, area, action = content.action] {
            if (!loading_containers_.count(area)) area->show_button();
            press(area, action);
        });
    }
    return card;
}

void VersionCard::press(CardPictureArea* area, const CardAction& action) {
    if (loading_containers_.count(area)) return;
    loading_containers_.insert(area);
    area->button()->set_busy(true);
    QPointer<CardPictureArea> guard(area);
    QPointer<VersionCard> self(this);
    auto finished = [guard, self] {
        post_to_gui([guard, self] {
            if (!self) return;
            // A precise timer: the default coarse one may fire up to 5% early.
            QTimer::singleShot(BUSY_HOLD_MS, Qt::PreciseTimer, self, [guard, self] {
                if (guard) self->release(guard);
            });
        });
    };
    try {
        action(finished);
    } catch (const std::exception& error) {
        // An action must not leave the ring turning forever.
        Logger::error(std::string("Card action failed: ") + error.what());
        finished();
    }
}

void VersionCard::release(CardPictureArea* area) {
    loading_containers_.erase(area);
    guarded("Card redraw", [area] {
        area->button()->set_busy(false);
        if (!area->underMouse()) area->show_picture();
    });
}

}  // namespace quelt
