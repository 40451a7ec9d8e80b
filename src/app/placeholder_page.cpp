/*
 * Stands in for a page with a large icon above its title, centred in the space it gets; MainWindow
 * shows it while no page context is set or when a row has no factory.
 */
#include "app/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/icons.h"
#include "ui/kit/plain_label.h"

namespace quelt {

PlaceholderPage::PlaceholderPage(const QString& icon_name, const QString& title, QWidget* parent) : QWidget(parent) {
    // The name follows the icon, not the page id: the Versions row gives "page_layers".
    setObjectName(QStringLiteral("page_") + icon_name);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* picture = new PlainLabel(this);
    const int size = static_cast<int>(Theme::number("text_size_icon_large"));
    picture->setPixmap(icon_pixmap(icon_name, Theme::op(0.6, "primary"), size));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* heading = new PlainLabel(title, this);
    heading->setAlignment(Qt::AlignCenter);
    // Each arg fills the lowest marker left, so the calls must stay in the order colour, size,
    // weight.
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                               .arg(css(Theme::color("text_tertiary")))
                               .arg(Theme::number("text_size_2xl"))
                               .arg(Theme::number("font_weight_semibold")));
    column->addWidget(heading);
    column->addStretch(1);
}

}  // namespace quelt
