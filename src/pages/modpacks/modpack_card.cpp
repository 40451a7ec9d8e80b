#include "pages/modpacks/modpack_card.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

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

// Used for the card's height as well as for drawing, so a larger icon makes the bottom line taller
// too.
constexpr int META_ICON = 14;

}  // namespace

ModpackCardDelegate::ModpackCardDelegate(PageContext& app, QObject* parent)
    : QStyledItemDelegate(parent),
      app_(app),
      title_font_(painted_font("text_size_medium", 700)),
      small_font_(painted_font("text_size_xs", 400)),
      pad_(static_cast<int>(Theme::number("spacing_md"))) {
    // With a small line of 15 and a pad of 12, the height is 12 + 24 + 64 + 8 + 30 + 8 + 15 = 161.
    // The two 8s are the spaces above and below the description in paint(); change them in both
    // places.
    const int small = QFontMetrics(small_font_).height();
    // Picture (title and downloads beside it), two lines of description, the versions line.
    height_ = GAP + 2 * pad_ + PICTURE_SIDE + 8 + 2 * small + 8 + std::max(small, META_ICON);
}

// The view is found through parent(), so the delegate must be a child of the list view to follow
// its grid. Otherwise, or before a grid size is set, the card takes the offered width, but at
// least MIN_WIDTH.
QSize ModpackCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A card fills its cell of the grid.
    if (const auto* view = qobject_cast<const QListView*>(parent()); view && view->gridSize().isValid()) return view->gridSize();
    return {std::max(option.rect.width(), MIN_WIDTH), height_};
}

void ModpackCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast needs the list model itself: with a proxy model in between, nothing is painted.
    const auto* model = qobject_cast<const HitListModel*>(index.model());
    if (!model) return;
    const ModrinthHit& hit = model->hit(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Each card gives up half the gap on every side, so two neighbours leave 6 + 6 = 12 between
    // them. The further half pixel puts a one-pixel outline on pixel centres, where antialiasing
    // keeps it sharp.
    const QRectF card = QRectF(option.rect.adjusted(GAP / 2, GAP / 2, -GAP / 2, -GAP / 2)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const double radius = Theme::number("radius_sm");
    painter->setPen(QPen(focused || hovered ? Theme::color("primary") : Theme::op(0.35, "primary"), focused ? 2 : 1));
    painter->setBrush(hovered ? Theme::color("bg_card").lighter(125) : Theme::color("bg_list"));
    painter->drawRoundedRect(card, radius, radius);

    const QRect inner = card.toRect().adjusted(pad_, pad_, -pad_, -pad_);
    const QRect picture_rect(inner.topLeft(), QSize(PICTURE_SIDE, PICTURE_SIDE));
    // This call may start the download. When the picture comes, the model reports the row as
    // changed and the card is painted again.
    QPixmap picture = model->pictures() ? model->pictures()->picture(hit.icon_url) : QPixmap();
    if (picture.isNull()) picture = icon_pixmap(QStringLiteral("image"), Theme::color("text_secondary"), PICTURE_SIDE);
    painter->drawPixmap(picture_rect, picture);

    // Beside the picture: the title in up to two lines, the downloads under it.
    const QFontMetrics small_metrics(small_font_);
    // QRect::right() is the last pixel inside, hence the + 1. With the picture at 0 and a pad of
    // 12, the text starts at 63 + 1 + 12 = 76.
    const int side_left = picture_rect.right() + 1 + pad_;
    const int side_width = std::max(0, inner.right() - side_left);
    // The extra pixel of height makes the line end on the picture's last row: with a bottom of 63
    // and a line of 15, it covers 48 to 63.
    const QRect downloads_rect(side_left, picture_rect.bottom() - small_metrics.height(), side_width, small_metrics.height() + 1);
    painter->setFont(title_font_);
    painter->setPen(Theme::color("text_color"));
    painter->drawText(QRect(side_left, inner.top(), side_width, downloads_rect.top() - inner.top() - 2),
                      Qt::AlignLeft | Qt::AlignTop, elide_lines(q(hit.title), title_font_, side_width, 2));
    painter->drawPixmap(QRect(side_left, downloads_rect.center().y() - META_ICON / 2 + 1, META_ICON, META_ICON),
                        icon_pixmap(QStringLiteral("download"), Theme::color("primary"), META_ICON));
    painter->setFont(small_font_);
    painter->setPen(Theme::color("text_secondary"));
    const QString downloads = q(app_.trans("pack_downloads", {{"downloads", short_count(hit.downloads)}}));
    const int meta_left = side_left + META_ICON + 4;
    painter->drawText(QRect(meta_left, downloads_rect.top(), side_width - META_ICON - 4, downloads_rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, elide_line(downloads, small_font_, side_width - META_ICON - 4));

    // Under them: the description in two lines, then the game versions and the loader.
    const QRect description(inner.left(), picture_rect.bottom() + 1 + 8, inner.width(), 2 * small_metrics.height());
    painter->setPen(Theme::color("text_tertiary"));
    painter->drawText(description, Qt::AlignLeft | Qt::AlignTop, elide_lines(q(hit.description), small_font_, inner.width(), 2));

    const int meta_top = description.bottom() + 1 + 8;
    const int meta_height = std::max(small_metrics.height(), META_ICON);
    int x = inner.left();
    // Draws an icon with its text at x and moves x past them, so the order of the calls is the
    // order on the line. An empty text takes no room, and nothing is drawn once the line is full.
    // `most` caps the text's width, without the icon.
    auto meta = [&](const QString& icon_name, const QString& text, int most) {
        if (text.isEmpty() || x >= inner.right()) return;
        painter->drawPixmap(QRect(x, meta_top + (meta_height - META_ICON) / 2, META_ICON, META_ICON),
                            icon_pixmap(icon_name, Theme::color("text_secondary"), META_ICON));
        x += META_ICON + 4;
        const QString shown = elide_line(text, small_font_, std::min(most, inner.right() - x));
        painter->setPen(Theme::color("text_secondary"));
        painter->drawText(QRect(x, meta_top, inner.right() - x, meta_height), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += small_metrics.horizontalAdvance(shown) + 14;
    };
    const QString loaders = q(loaders_summary(hit.loaders));
    // Room held back for the loader so that a long list of game versions cannot push it out: text,
    // icon, 4 after the icon and 14 between the items. With a loader text of 40 and an inner width
    // of 300, 72 is held back and the versions text may take 300 - 72 - 18 = 210.
    const int loaders_room = loaders.isEmpty() ? 0 : small_metrics.horizontalAdvance(loaders) + META_ICON + 18;
    meta(QStringLiteral("sports_esports"), q(game_versions_summary(hit.game_versions)), inner.width() - loaders_room - META_ICON - 4);
    meta(QStringLiteral("extension"), loaders, inner.width());
    painter->restore();
}

PackGridView::PackGridView(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Icon mode by default lets items be dragged about; Static keeps the cards in their cells.
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar's room is kept always, so a list that starts to scroll does not re-flow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, move events come only while a button is held, and the cursor in
    // mouseMoveEvent would not follow a plain hover.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
}

// paint() lays out downwards from the cell's top, so a height below the delegate's card_height()
// leaves too little room for the versions line.
void PackGridView::set_card_height(int height) {
    card_height_ = height;
    place();
}

void PackGridView::resizeEvent(QResizeEvent* event) {
    // The cells are set first, so the base class handles the resize with the new grid.
    place();
    QListView::resizeEvent(event);
}

void PackGridView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PackGridView::place() {
    // The view wraps a row when a cell would reach the last pixel, so the cells leave it free.
    const int width = viewport()->width() - 2;
    // A viewport of 932 leaves 930, so three columns of 310. One of 250 leaves 248, which would be
    // no column at all, so one narrow card is shown instead.
    const int columns = std::max(1, width / ModpackCardDelegate::MIN_WIDTH);
    const QSize cell(std::max(1, width / columns), card_height_);
    // Setting the grid size makes the view lay its items out again, so an unchanged cell is left
    // alone.
    if (gridSize() != cell) setGridSize(cell);
}

}  // namespace quelt
