/*
 * Paints a card from the CardRow behind its index and maps points back to its buttons. Both paint
 * and helpEvent fetch the row through row_of and place buttons with button_rect, which starts from
 * card_rect. Text runs left to right: draw_line and draw_mark answer the width they used, and
 * paint adds it up to find where the next piece begins. Theme sizes and colours are read anew at
 * each call, so nothing here holds a stale copy after a theme change. The hovered button is the
 * one piece of state: set_hovered stores it and paint reads it.
 */
#include "ui/kit/card_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

constexpr int PICTURE = 40;
constexpr int LINE_GAP = 4;

int pad() { return static_cast<int>(Theme::number("padding_md")) + 4; }

QFont title_font() { return painted_font("text_size_medium", QFont::DemiBold); }
QFont small_font() { return painted_font("text_size_xs"); }

// Answers null for an index of another model class, a proxy included, and for a row past the end;
// paint then draws nothing. The pointer leads into the model's own vector, so it must not be kept
// beyond a set_rows call.
const CardRow* row_of(const QModelIndex& index) {
    const auto* model = qobject_cast<const CardListModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount()) return nullptr;
    return &model->row(index.row());
}

// The card itself: the item's rectangle without the gap below it.
QRect card_rect(const QRect& item) { return item.adjusted(0, 0, -1, -CardDelegate::GAP - 1); }

// Draws `text` elided to `width` at `x`, its line box starting at `top`; answers its width.
int draw_line(QPainter* painter, const QFont& font, const QColor& color, const QString& text, int x, int top, int width) {
    if (text.isEmpty() || width <= 0) return 0;
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    painter->drawText(QRect(x, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // The width of the text as shown, not of the room given, so that what follows sits right
    // behind a short title.
    return metrics.horizontalAdvance(shown);
}

// A mark after the title: its text in its colour on a faint pill of that colour.
int draw_mark(QPainter* painter, const CardMark& mark, int x, int top, int line_height, int room) {
    const QFont font = painted_font("text_size_small", QFont::DemiBold, 1);
    const QFontMetrics metrics(font);
    // A pixel to spare: elidedText measures some words ("Off", with its ligature) a hair wider
    // than horizontalAdvance does, and a mark cut to "…" says nothing.
    const int advance = metrics.horizontalAdvance(mark.text) + 1;
    // Six pixels of padding on each side. If "Off" measures 20, advance is 21 and the pill 33
    // wide; with a room of only 30, the text gets 18 and is elided.
    const int width = std::min(room, advance + 12);
    // Too narrow to be readable: nothing is drawn, and the 0 tells paint that no width was used.
    if (width < 24) return 0;
    // The pill is two pixels taller than its text and centred on the title's line, whose font may
    // be of another height.
    const QRect pill(x, top + (line_height - metrics.height() - 2) / 2, width, metrics.height() + 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::op(0.18, mark.color));
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setFont(font);
    painter->setPen(mark.color);
    const QString shown = width - 12 >= advance ? mark.text : metrics.elidedText(mark.text, Qt::ElideRight, width - 12);
    painter->drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
    return width;
}

}  // namespace

// Starts from a copy of the application's font, so family and style follow it. A fractional theme
// size is cut to whole pixels before extra_px is added.
QFont painted_font(const char* size_key, int weight, int extra_px) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(Theme::number(size_key)) + extra_px);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

CardDelegate::CardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Counts the description line even for cards without one, because the view assumes uniform row
// heights. With a title line of 20 pixels, small lines of 15 and a pad of 16, the text takes 20 +
// 2 * 19 = 58, more than the picture's 40, and the row 32 + 58 + 8 = 98.
int CardDelegate::row_height() {
    const int text = QFontMetrics(title_font()).height() + 2 * (QFontMetrics(small_font()).height() + LINE_GAP);
    return 2 * pad() + std::max(text, PICTURE) + GAP;
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {std::max(option.rect.width(), 200), row_height()};
}

// Buttons are packed against the right padding, with n = 0 leftmost. For two buttons the left
// edges lie 72 and 32 pixels before the padding, so adding an action shifts the earlier ones left.
QRect CardDelegate::button_rect(const QRect& item, int count, int n) {
    const QRect card = card_rect(item);
    // QRect::right() is the last pixel inside the rectangle; the 1 turns it into the edge just
    // past it.
    const int right = card.right() - pad() + 1;
    const int left = right - count * BUTTON - (count - 1) * GAP + n * (BUTTON + GAP);
    return {left, card.center().y() - BUTTON / 2 + 1, BUTTON, BUTTON};
}

int CardDelegate::button_at(const QRect& item, int count, const QPoint& point) {
    for (int n = 0; n < count; ++n) {
        const QRect box = button_rect(item, count, n);
        // A round button answers inside its circle only.
        const QPoint from = point - box.center();
        // Compares squared distances, which avoids a root. The radius is 17, one more than the
        // drawn circle's, and centres are 40 apart, so no point can belong to two buttons.
        if (from.x() * from.x() + from.y() * from.y() <= (BUTTON / 2 + 1) * (BUTTON / 2 + 1)) return n;
    }
    return -1;
}

// Only stores the values: the caller must repaint both the row left and the row entered. A
// persistent index follows its row when rows move and turns invalid when the model is reset.
void CardDelegate::set_hovered(const QModelIndex& index, int button) {
    hovered_ = index;
    hovered_button_ = button;
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CardRow* card = row_of(index);
    if (!card) return;
    // The view hands the same painter on to the next row, so pen, brush, font and opacity must be
    // put back by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = card_rect(option.rect);
    const double radius = Theme::number("radius_sm");
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(Theme::color(hovered ? "border_light_color" : "border_color"), 1));
    painter->setBrush(Theme::color("bg_list"));
    // Half a pixel inwards puts the middle of the 1-pixel pen on pixel centres, which keeps the
    // antialiased border sharp.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const int count = static_cast<int>(card->actions.size());
    // Text ends 12 pixels before the first button, or at the card's padding when there are no
    // buttons.
    const int text_right = count > 0 ? button_rect(option.rect, count, 0).left() - 12 : box.right() - pad();
    painter->setOpacity(card->dimmed ? 0.5 : 1.0);

    // The picture: the icon on a faint square of its own colour.
    const QRect picture(box.left() + pad(), box.center().y() - PICTURE / 2 + 1, PICTURE, PICTURE);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::op(0.14, card->icon_color));
    painter->drawRoundedRect(picture, 8, 8);
    painter->drawPixmap(picture.center() - QPoint(11, 11), icon_pixmap(card->icon, card->icon_color, 22));

    const QFont title = title_font();
    const QFont small = small_font();
    const int title_height = QFontMetrics(title).height();
    const int small_height = QFontMetrics(small).height();
    // One or two small lines under the title, depending on the description. The block is centred
    // on its real height, so a card without a description does not look top-heavy in its equally
    // tall row.
    const int lines = title_height + (card->description.isEmpty() ? 1 : 2) * (small_height + LINE_GAP);
    const int x = picture.right() + 13;
    int top = box.center().y() - lines / 2 + 1;
    int room = text_right - x;
    // The title gives up 40 pixels of the room, so that a long one still leaves a little space for
    // a version or a mark.
    int used = draw_line(painter, title, Theme::color("text_color"), card->title, x, top, room - 40);
    // `used` counts from x and includes the 8-pixel space before each piece. A title of 100 puts
    // the version at x + 108; if that is 30 wide, `used` becomes 138 and the first mark starts at
    // x + 146.
    if (!card->version.isEmpty())
        used += 8 + draw_line(painter, small, Theme::color("text_secondary"), card->version, x + used + 8, top + 1,
                              std::min(160, room - used - 8));
    for (const auto& mark : card->marks) {
        // Marks stay clear of the fading: "off" must be read most of all on a faded row.
        painter->setOpacity(1.0);
        used += 8 + draw_mark(painter, mark, x + used + 8, top, title_height, room - used - 8);
        painter->setOpacity(card->dimmed ? 0.5 : 1.0);
    }
    top += title_height + LINE_GAP;
    if (!card->description.isEmpty()) {
        draw_line(painter, small, Theme::color("text_tertiary"), card->description, x, top, room);
        top += small_height + LINE_GAP;
    }
    draw_line(painter, small, Theme::color("text_disabled"), card->detail, x, top, room);

    // Opacity is painter state, so without this the buttons of a dimmed card would fade too.
    painter->setOpacity(1.0);
    const QColor fill = Theme::color("bg_primary");
    for (int n = 0; n < count; ++n) {
        const CardButton& action = card->actions[static_cast<size_t>(n)];
        const QRect button = button_rect(option.rect, count, n);
        const bool over = hovered_ == index && hovered_button_ == n;
        painter->setPen(QPen(Theme::color(over ? "primary" : "border_light_color"), 1));
        painter->setBrush(action.background.isValid() ? action.background : fill);
        painter->drawEllipse(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5));
        const QColor tint = action.icon_color.isValid() ? action.icon_color : Theme::color("text_color");
        painter->drawPixmap(button.center() - QPoint(9, 9), icon_pixmap(action.icon, tint, 20));
    }
    painter->restore();
}

bool CardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const CardRow* card = row_of(index);
    if (!card) return false;
    // The event's position and option.rect are both in viewport coordinates, as button_at needs.
    const int button = button_at(option.rect, static_cast<int>(card->actions.size()), event->pos());
    show_plain_tooltip(event->globalPos(), button >= 0 ? card->actions[static_cast<size_t>(button)].tooltip : QString(),
                       view);
    // Reports the event as handled even between buttons, so no other tooltip handling follows.
    return true;
}

}  // namespace quelt
