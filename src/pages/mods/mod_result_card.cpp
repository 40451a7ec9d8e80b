#include "pages/mods/mod_result_card.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/mods/mod_list.h"
#include "engine/session/app_core.h"
#include "pages/mods/mod_cards.h"
#include "ui/card/card_picture.h"
#include "ui/icons.h"
#include "ui/kit/el_button.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

void set_installed(QPushButton* button, PageContext& app) {
    button->setText(q(app.trans("installed")));
    button->setIcon(icon(QStringLiteral("check"), Theme::color("text_disabled"), 18));
    button->setEnabled(false);
}

}  // namespace

QWidget* make_result_card(PageContext& app, const ModrinthHit& hit, bool installed, std::function<void()> on_install) {
    auto* card = make_list_card(QStringLiteral("mod_result"));
    card->setProperty("project_id", q(hit.project_id));
    auto* row = new QHBoxLayout(card);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(12);
    if (hit.icon_url.empty()) {
        row->addWidget(icon_label(QStringLiteral("extension"), Theme::color("text_secondary"), 48));
    } else {
        auto* picture = new CardPicture(hit.icon_url, card);
        picture->setFixedSize(48, 48);
        picture->setScaledContents(true);
        picture->setStyleSheet(QStringLiteral("border-radius: 8px;"));
        row->addWidget(picture);
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = theme_label(q(hit.title), "text_color", "text_size_medium", 600);
    title->setObjectName(QStringLiteral("result_title"));
    text->addWidget(title);
    text->addWidget(theme_label(q(hit_byline(hit, app.core().texts())), "text_secondary", "text_size_xs"));
    if (!hit.description.empty()) {
        auto* description = theme_label(q(shorten(hit.description, 150)), "text_tertiary", "text_size_xs");
        description->setWordWrap(true);
        text->addWidget(description);
    }
    row->addLayout(text, 1);
    auto* button = ElButton::create({.icon = QStringLiteral("download"), .on_click = std::move(on_install), .text = q(app.trans("install"))}, card);
    button->setObjectName(QStringLiteral("result_install"));
    if (installed) set_installed(button, app);
    row->addWidget(button);
    return card;
}

void mark_installed(ScrollColumn* results, const std::string& project_id, PageContext& app) {
    for (auto* item : results->items()) {
        if (item->property("project_id").toString().toStdString() != project_id) continue;
        if (auto* button = item->findChild<QPushButton*>(QStringLiteral("result_install"))) set_installed(button, app);
    }
}

}  // namespace quelt
