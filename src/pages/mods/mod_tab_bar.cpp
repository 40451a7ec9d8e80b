/*
 * Builds a row of equally stretched tool buttons and keeps one of them marked as active. A
 * button's position is its tab index, shared by tabs_, buttons_ and current_. Both a click and
 * set_current end in restyle, but only a click emits tab_chosen.
 */
#include "pages/mods/mod_tab_bar.h"

#include <QHBoxLayout>

#include "ui/icons.h"
#include "ui/theme/theme.h"

namespace quelt {

ModTabBar::ModTabBar(const std::vector<Tab>& tabs, QWidget* parent) : QWidget(parent), tabs_(tabs) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("mods_tab_%1").arg(i));
        button->setText(tabs_[i].label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(22, 22));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        // The bar is updated before the signal goes out, so a slot that reads current() already
        // sees the new tab.
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (static_cast<int>(i) == current_) return;
            set_current(static_cast<int>(i));
            emit tab_chosen(static_cast<int>(i));
        });
        row->addWidget(button, 1);
        buttons_.push_back(button);
    }
    restyle();
}

// Emits nothing, so the owner can call it while switching pages without setting off another
// switch.
void ModTabBar::set_current(int index) {
    current_ = index;
    restyle();
}

// Icons are drawn in a fixed colour and have to be made again when the active tab changes.
// Inactive tabs keep a transparent 3px line, so the content does not jump when the line is
// coloured.
void ModTabBar::restyle() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool active = static_cast<int>(i) == current_;
        buttons_[i]->setIcon(icon(tabs_[i].icon, Theme::color(active ? "primary" : "text_secondary"), 22));
        buttons_[i]->setStyleSheet(
            QStringLiteral("QToolButton { padding: 12px 8px; color: %1; font-size: %2px; font-weight: %3; background: %4;"
                           " border: none; border-bottom: 3px solid %5; }"
                           "QToolButton:hover { background: %6; }")
                .arg(css(Theme::color(active ? "text_color" : "text_secondary")))
                .arg(Theme::number("text_size_sm"))
                .arg(active ? 600 : 400)
                .arg(active ? css(Theme::op(0.08, "text_color")) : QStringLiteral("transparent"))
                .arg(active ? css(Theme::color("primary")) : QStringLiteral("transparent"))
                .arg(css(Theme::op(0.05, "text_color"))));
    }
}

}  // namespace quelt
