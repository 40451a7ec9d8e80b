/*
 * Paints one search hit of a HitListModel as a card and turns a left click on its painted button
 * into install_requested. The constructor measures fonts and texts once, which fixes one row
 * height and one button width for the whole list. Painting and mouse handling both ask button_rect
 * where the button lies, so the drawn area and the reacting area agree. Between events only
 * hovered_row_ changes: mouse moves set it, a Leave event clears it, and paint reads it.
 */
#include "pages/mods/mod_result_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "engine/mods/mod_list.h"
#include "engine/session/app_core.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "ui/icons.h"
#include "ui/kit/card_delegate.h"
#include "ui/page_context.h"
#include "ui/text_elide.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr int ICON_SIZE = 18;
constexpr int ICON_GAP = 6;

}  // namespace

ModResultDelegate::ModResultDelegate(PageContext& app, QObject* parent)
    : QStyledItemDelegate(parent),
      app_(app),
      title_font_(painted_font("text_size_medium", 600)),
      small_font_(painted_font("text_size_xs", 400)),
      button_font_(painted_font("text_size_sm", 500)),
      install_text_(q(app.trans("install"))),
      installed_text_(q(app.trans("installed"))),
      pad_(static_cast<int>(Theme::number("spacing_md"))) {
    // Room for the title and two small lines with two gaps of 4, kept even for a hit without a
    // description so that rows are equally high. With line heights 20 and 15 and pad_ 12, the text
    // needs 58, more than the picture's 48, and the row is 24 + 58 + 8 = 90.
    const int text_height = QFontMetrics(title_font_).height() + 4 + 2 * QFontMetrics(small_font_).height() + 4;
    row_height_ = 2 * pad_ + std::max(PICTURE_SIDE, text_height) + ROW_GAP;
    const QFontMetrics button_metrics(button_font_);
    const Padding padding = std::get<Padding>(Defaults::elevatedbutton().at("padding"));
    // Both states are as wide, so the buttons of all rows line up.
    button_width_ = static_cast<int>(2 * padding.left) + ICON_SIZE + ICON_GAP +
                    std::max(button_metrics.horizontalAdvance(install_text_), button_metrics.horizontalAdvance(installed_text_));
}

// The gap below the card is part of the row, so it is cut off before centring. QRect::right() is
// the last pixel inside, hence the + 1: in a row 400 wide at x 0, with pad_ 12 and a button 100
// wide, the button runs from 399 - 12 - 100 + 1 = 288 to 387 and leaves 12 pixels free.
QRect ModResultDelegate::button_rect(const QRect& row_rect) const {
    const QRect card = row_rect.adjusted(0, 0, 0, -ROW_GAP);
    const int height = static_cast<int>(Theme::number("control_height"));
    return {card.right() - pad_ - button_width_ + 1, card.center().y() - height / 2 + 1, button_width_, height};
}

// The width falls back to 400 while the option carries none; the height does not depend on the
// hit.
QSize ModResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 400, row_height_};
}

void ModResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The index has to come straight from a HitListModel; through a proxy model the cast gives
    // null and the row stays unpainted.
    const auto* model = qobject_cast<const HitListModel*>(index.model());
    if (!model) return;
    const ModrinthHit& hit = model->hit(index.row());
    const bool installed = model->installed(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts a 1 pixel pen on pixel centres, which keeps the antialiased
    // outline sharp.
    const QRectF card = QRectF(option.rect.adjusted(0, 0, 0, -ROW_GAP)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    const double radius = Theme::number("radius_sm");
    painter->setPen(QPen(Theme::color(current ? "primary" : "border_color"), current ? 2 : 1));
    painter->setBrush(Theme::color("bg_list"));
    painter->drawRoundedRect(card, radius, radius);

    const QRect inner = card.toRect().adjusted(pad_, pad_, -pad_, -pad_);
    const QRect picture_rect(inner.left(), inner.center().y() - PICTURE_SIDE / 2 + 1, PICTURE_SIDE, PICTURE_SIDE);
    // A null pixmap covers both a model without pictures and a picture that is not available; the
    // icon takes its place.
    QPixmap picture = model->pictures() ? model->pictures()->picture(hit.icon_url) : QPixmap();
    if (picture.isNull()) picture = icon_pixmap(QStringLiteral("extension"), Theme::color("text_secondary"), PICTURE_SIDE);
    painter->drawPixmap(picture_rect, picture);

    const QRect button = button_rect(option.rect);
    const int text_left = picture_rect.right() + 1 + 12;
    // The clamp keeps the width from going negative in a narrow row. With text_left 72 and the
    // button at 288, the text gets 288 - 12 - 72 = 204.
    const int text_width = std::max(0, button.left() - 12 - text_left);
    const QFontMetrics title_metrics(title_font_);
    const QFontMetrics small_metrics(small_font_);
    const int lines_height = title_metrics.height() + 4 + small_metrics.height() + (hit.description.empty() ? 0 : 4 + small_metrics.height());
    int y = inner.center().y() - lines_height / 2 + 1;
    // Draws at y and then moves y down by the line and a gap of 4, so the order of the calls is
    // the order on the card.
    auto line = [&](const QString& text, const QFont& font, const char* colour, int height) {
        painter->setFont(font);
        painter->setPen(Theme::color(colour));
        painter->drawText(QRect(text_left, y, text_width, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          elide_line(text, font, text_width));
        y += height + 4;
    };
    line(q(hit.title), title_font_, "text_color", title_metrics.height());
    line(q(hit_byline(hit, app_.core().texts())), small_font_, "text_secondary", small_metrics.height());
    if (!hit.description.empty()) line(q(shorten(hit.description, 150)), small_font_, "text_tertiary", small_metrics.height());

    paint_button(painter, button, installed, hovered_row_ == index.row());
    painter->restore();
}

void ModResultDelegate::paint_button(QPainter* painter, const QRect& rect, bool installed, bool hovered) const {
    const auto set = Defaults::elevatedbutton();
    const double radius = property_number(set, "border_radius", 8);
    painter->setPen(QPen(hovered && !installed ? Theme::color("primary") : property_color(set, "border_color"), 1));
    painter->setBrush(Theme::color("bg_primary"));
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QColor colour = Theme::color(installed ? "text_disabled" : "text_color");
    const QString text = installed ? installed_text_ : install_text_;
    const QFontMetrics metrics(button_font_);
    // Icon, gap and text are centred as one block: a text of 60 makes 84, which starts 18 pixels
    // into a button 120 wide.
    const int content = ICON_SIZE + ICON_GAP + metrics.horizontalAdvance(text);
    const int left = rect.left() + (rect.width() - content) / 2;
    painter->drawPixmap(QRect(left, rect.center().y() - ICON_SIZE / 2 + 1, ICON_SIZE, ICON_SIZE),
                        icon_pixmap(installed ? QStringLiteral("check") : QStringLiteral("download"), colour, ICON_SIZE));
    painter->setFont(button_font_);
    painter->setPen(colour);
    painter->drawText(QRect(left + ICON_SIZE + ICON_GAP, rect.top(), rect.right() - left, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Returning true tells the view that the event is used up. Moves without a pressed button arrive
// only if the view tracks the mouse, and the cursor and repaint need the delegate's parent to be
// the view itself.
bool ModResultDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    const bool installed = model->data(index, HitListModel::InstalledRole).toBool();
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // An installed mod's button counts as not hovered, so it gets neither the hand cursor nor
        // the highlighted border.
        const int hovered = !installed && button_rect(option.rect).contains(mouse->position().toPoint()) ? index.row() : -1;
        if (hovered != hovered_row_) {
            hovered_row_ = hovered;
            if (view) {
                view->viewport()->setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
                // The whole viewport is repainted because the row that loses the highlight may be
                // another than the one that gains it.
                view->viewport()->update();
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The button takes its own presses; the row under it is not chosen by them.
        return button_rect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other mouse buttons and releases beside the button are left to the view. A release on an
        // installed mod's button is used up without a signal.
        if (mouse->button() != Qt::LeftButton || !button_rect(option.rect).contains(mouse->position().toPoint())) return false;
        if (!installed) emit install_requested(index.row());
        return true;
    }
    default:
        return false;
    }
}

// Leaving the widget brings no further move to editorEvent, so the highlight would stay without
// this. It works only for a widget this delegate is installed on as event filter, which has to be
// the viewport whose cursor was set.
bool ModResultDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave && hovered_row_ >= 0) {
        hovered_row_ = -1;
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            widget->setCursor(Qt::ArrowCursor);
            widget->update();
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace quelt
