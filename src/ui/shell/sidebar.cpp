/*
 * Builds the side bar's content from stored state: view() puts the previous widget tree aside and
 * makes the title, the destination buttons and the profile block anew, so selection and profile
 * are those of the latest call. Changing the destinations or the selected index redraws nothing by
 * itself; a view() must follow. The buttons hold positions in destinations_, which ties them to
 * the list they were drawn from. A click passes such a position to handle_click, which runs that
 * entry's callback.
 */
#include "ui/shell/sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/settings/util_service.h"
#include "ui/theme/theme.h"
#include "ui/icons.h"
#include "ui/kit/click_on_enter.h"
#include "ui/kit/elided_label.h"
#include "ui/shell/avatar_label.h"
#include "ui/shell/shell_parts.h"
#include "ui/kit/plain_label.h"

namespace quelt {

// The bar stays empty until the first view(). The layout made here outlives the redraws and takes
// each new content widget; the width is read from the theme only now.
Sidebar::Sidebar(ShellContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(static_cast<int>(Theme::number("sidebar_width")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void Sidebar::set_destinations(std::vector<Destination> destinations) { destinations_ = std::move(destinations); }

// The index is stored even when it matches no entry: with 3 destinations, 5 runs nothing and the
// next view() highlights no button. Storing comes first so that a view() made inside the callback
// already draws the new selection.
void Sidebar::handle_click(int index) {
    selected_index_ = index;
    // The destination shows its page, and that redraws the bar.
    if (index >= 0 && index < static_cast<int>(destinations_.size()) && destinations_[index].on_click) {
        destinations_[index].on_click();
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::op(Theme::number("alpha_header_footer"), "bg_header_footer"));
    painter.setPen(Theme::color("border_color"));
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

QWidget* Sidebar::view() {
    retire(content_);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(make_title(content_));

    bool any_drawn = false;
    auto* list = new QWidget(content_);
    auto* list_column = new QVBoxLayout(list);
    list_column->setContentsMargins(0, 8, 0, 0);
    list_column->setSpacing(0);
    for (int i = 0; i < static_cast<int>(destinations_.size()); ++i) {
        // Skipped entries still use up their index: main, bottom, main gives buttons 0 and 2,
        // which is what handle_click and selected_index_ count by.
        if (destinations_[i].section == QLatin1String("bottom")) continue;
        list_column->addWidget(make_destination(i, list));
        any_drawn = true;
    }
    if (any_drawn) {
        column->addWidget(list);
    } else {
        // Not yet in a layout, the empty list would stay a child of content_ and lie over its top
        // left corner. It was never shown, so it can be deleted at once.
        delete list;
    }
    column->addStretch(1);
    column->addWidget(make_user_block(content_));
    layout()->addWidget(content_);
    return this;
}

QWidget* Sidebar::make_title(QWidget* parent) const {
    auto* block = new QWidget(parent);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* logo = new PlainLabel(block);
    logo->setObjectName(QStringLiteral("sidebar_logo"));
    auto logo_path = UtilService::instance().get_resource_path({"assets", "logo.ico"});
    QPixmap picture;
    if (logo_path) picture.load(QString::fromStdString(logo_path->string()));
    // Null both when no path was found and when the file could not be loaded; either way the icon
    // stands in.
    if (!picture.isNull()) {
        // Fitted into 40 by 40 with its proportions kept: a 64 by 32 picture becomes 40 by 20,
        // while the label still takes the full square.
        logo->setPixmap(picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setFixedSize(40, 40);
    } else {
        logo->setPixmap(icon_pixmap(QStringLiteral("rocket_launch"), Theme::color("primary"), 32));
    }
    row->addWidget(logo);
    auto* name = new PlainLabel(QString::fromLatin1(LAUNCHER_NAME), block);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(css(Theme::color("text_color"))));
    row->addWidget(name);
    row->addStretch(1);
    return block;
}

QWidget* Sidebar::make_destination(int index, QWidget* parent) {
    const auto& entry = destinations_[index];
    const bool selected = index == selected_index_;
    const QColor tint = selected ? Theme::color("primary") : Theme::color("text_color");
    QString icon_name = selected ? entry.selected_icon : entry.icon;
    if (icon_name.isEmpty()) icon_name = QStringLiteral("home");

    auto* outer = new QWidget(parent);
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(12, 4, 12, 4);
    auto* button = new QPushButton(icon(icon_name, tint, 24), entry.label, outer);
    button->setObjectName(QStringLiteral("destination_%1").arg(index));
    button->setProperty("selected", selected);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    // Each arg() call fills the lowest numbers still open, so their order matters: the first takes
    // %1 and %2, the weight %3, the last %4 to %6.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 16px; border: none;"
                                         " border-radius: 8px; background: %1; color: %2; font-size: 14px;"
                                         " font-weight: %3; }"
                                         "QPushButton:hover { background: %4; }"
                                         "QPushButton:pressed { background: %5; }"
                                         "QPushButton:focus { border: 2px solid %6; }")
                              .arg(selected ? css(Theme::op(0.08, "primary")) : QStringLiteral("transparent"),
                                   css(tint))
                              .arg(selected ? 500 : 400)
                              .arg(css(Theme::op(selected ? 0.14 : 0.1, "primary")),
                                   css(Theme::op(0.18, "primary")), css(Theme::color("primary"))));
    click_on_enter(button);
    connect(button, &QPushButton::clicked, this, [this, index] { handle_click(index); });
    outer_layout->addWidget(button);
    return outer;
}

QWidget* Sidebar::make_user_block(QWidget* parent) const {
    auto* holder = new QWidget(parent);
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(12, 8, 12, 8);
    auto* block = new QPushButton(holder);
    block->setObjectName(QStringLiteral("sidebar_user"));
    block->setCursor(Qt::PointingHandCursor);
    // 12 + 24 + 12, the row's margins and its icon: a push button's size hint comes from its own
    // text and icon and ignores a layout put inside it.
    block->setMinimumHeight(48);
    block->setStyleSheet(QStringLiteral("QPushButton#sidebar_user { border: 1px solid %1; border-radius: 8px;"
                                        " background: %2; }"
                                        "QPushButton#sidebar_user:hover { background: %3; }"
                                        "QPushButton#sidebar_user:focus { border: 2px solid %4; }")
                             .arg(css(Theme::color("border_color")), css(Theme::op(0.04, "primary")),
                                  css(Theme::op(0.12, "primary")), css(Theme::color("primary"))));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    // Asked again at each redraw. A record without a usable name shows "Unknown"; no record at all
    // shows the translated placeholder, or its bare key when there are no texts.
    const auto profile = context_.default_profile();
    QString name;
    if (profile) {
        row->addWidget(new AvatarLabel(text_field(*profile, "id", ""), 24, block));
        name = QString::fromStdString(text_field(*profile, "name", "Unknown"));
    } else {
        auto* account = new PlainLabel(block);
        account->setPixmap(icon_pixmap(QStringLiteral("account_circle"), Theme::color("text_color"), 24));
        row->addWidget(account);
        name = QString::fromStdString(context_.texts ? context_.texts->trans("profile_empty") : "profile_empty");
    }
    // One line, cut with an ellipsis to whatever room the block leaves it.
    auto* label = new ElidedLabel(name, 1, block);
    label->setObjectName(QStringLiteral("sidebar_user_name"));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(Theme::color("text_color"))));
    // Ignored keeps a long name's own width out of the layout's sums; the stretch of 1 then hands
    // the label what the avatar leaves.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    click_on_enter(block);
    connect(block, &QPushButton::clicked, block, [show = context_.show_profiles_page] { show(); });
    holder_layout->addWidget(block);
    return holder;
}

}  // namespace quelt
