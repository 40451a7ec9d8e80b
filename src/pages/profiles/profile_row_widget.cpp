/*
 * Builds a profile card as nested layouts: avatar, name and badges on the left, a stretch, then
 * the switch and the delete button on the right. The row it is given is kept in row_ and also
 * copied into the button handlers, which pass it back to the page's callbacks. The card stores
 * nothing itself and never changes its row, so a new state is shown by building a new card.
 */
#include "pages/profiles/profile_row_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/el_button.h"
#include "ui/kit/floating_action.h"
#include "ui/kit/switch_action.h"
#include "ui/page_context.h"
#include "ui/shell/avatar_label.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

constexpr int AVATAR_SIZE = 40;

// The cast drops a fraction: a theme number of 12.8 would become 12 pixels.
int px(const char* name) { return static_cast<int>(Theme::number(name)); }

// The given colour fills the background, while the text is always the theme's white. The fixed
// size policy holds the badge at its size hint, so the layout does not stretch it across the card.
QLabel* make_badge(const QString& text, const QColor& colour, QWidget* parent) {
    auto* badge = new PlainLabel(text, parent);
    badge->setObjectName(QStringLiteral("profile_badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The first call fills %1 and %2 together; each later one fills the lowest number left, so the
    // calls must stay in the order of the placeholders.
    badge->setStyleSheet(QStringLiteral("QLabel#profile_badge { color: %1; background: %2; font-size: %3px;"
                                        " padding: %4px %5px; border-radius: %6px; }")
                             .arg(css(Theme::color("color_white")), css(colour))
                             .arg(px("text_size_xs"))
                             .arg(px("badge_padding_v"))
                             .arg(px("badge_padding_h"))
                             .arg(px("badge_radius")));
    return badge;
}

}  // namespace

// The parameter is moved into row_ here, so the body has to read row_; `row` no longer holds its
// values.
ProfileRowWidget::ProfileRowWidget(PageContext& context, ProfileRow row, const ProfileRowActions& actions, QWidget* parent)
    : QFrame(parent), row_(std::move(row)) {
    setObjectName(QStringLiteral("profile_row"));
    setProperty("profile_key", QString::fromStdString(row_.key));
    // The selector names this object because QLabel is a QFrame too: a bare QFrame rule would also
    // put the border and background on the labels inside the card.
    setStyleSheet(QStringLiteral("QFrame#profile_row { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(css(Theme::color("bg_list")), css(Theme::color("border_color")))
                      .arg(px("radius_sm")));
    auto* line = new QHBoxLayout(this);
    const int padding = px("padding_md");
    line->setContentsMargins(padding, padding, padding, padding);

    auto* left = new QHBoxLayout;
    left->setSpacing(px("spacing_sm"));
    left->addWidget(new AvatarLabel(row_.id, AVATAR_SIZE, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* name = new PlainLabel(QString::fromStdString(row_.name), this);
    name->setObjectName(QStringLiteral("profile_name"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                            .arg(css(Theme::color("text_color")))
                            .arg(px("text_size_medium"))
                            .arg(px("font_weight_semibold")));
    column->addWidget(name);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(px("spacing_xs"));
    const QString kind = QString::fromStdString(context.trans(row_.microsoft ? "microsoft" : "offline"));
    badges->addWidget(make_badge(kind, Theme::color(row_.microsoft ? "color_green" : "color_red"), this));
    if (row_.microsoft) {
        // It starts hidden, and the page shows it when the token check comes back negative. For an
        // offline profile this block is skipped and the pointer stays null.
        reauthorize_ = ElButton::create({.on_click = actions.reauthorize,
                                         .text = QString::fromStdString(context.trans("reauthorize")),
                                         .height = px("spacer_lg"),
                                         .visible = false},
                                        this);
        reauthorize_->setObjectName(QStringLiteral("profile_reauthorize"));
        // A button as tall as the badge: the kit's padding would not leave its text room.
        reauthorize_->setStyleSheet(reauthorize_->styleSheet() +
                                    QStringLiteral(" QPushButton { padding: 0px 8px; font-size: %1px; }").arg(px("text_size_xs")));
        badges->addWidget(reauthorize_);
    }
    // Takes up the spare width, so the badges stay together at the left under the name.
    badges->addStretch();
    column->addLayout(badges);
    left->addLayout(column);
    line->addLayout(left);
    line->addStretch();

    auto* right = new QHBoxLayout;
    right->setSpacing(px("spacing_xs"));
    // The handlers hold their own copies of the row and of the callback. `actions` is only a
    // reference to the caller's object, which in ProfilesPage is a local that ends before the
    // first click.
    const ProfileRow copy = row_;
    switch_ = SwitchAction::create({.key = QString::fromStdString(row_.key),
                                    .value = row_.switch_on,
                                    .on_change = [switched = actions.switched, copy](bool on) { switched(copy, on); },
                                    .tooltip_message = QString::fromStdString(context.trans("set_as_default"))},
                                   this);
    switch_->setObjectName(QStringLiteral("profile_switch"));
    right->addWidget(switch_);
    // The whole row is handed over, not just its key, because the page names the profile in its
    // question before deleting it by key.
    delete_ = FloatingAction::create({.key = QString::fromStdString(row_.key),
                                      .icon = QStringLiteral("delete"),
                                      .on_click = [remove = actions.remove, copy] { remove(copy); },
                                      .tooltip_message = QString::fromStdString(context.trans("delete")),
                                      .mini = true},
                                     this);
    delete_->setObjectName(QStringLiteral("profile_delete"));
    right->addWidget(delete_);
    line->addLayout(right);
}

}  // namespace quelt
