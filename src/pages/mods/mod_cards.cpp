#include "pages/mods/mod_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/mods/mod_folders.h"
#include "engine/session/app_core.h"
#include "ui/background_work.h"
#include "ui/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Cards carry no style sheets of their own: a folder of hundreds of mods makes thousands of
// widgets, and one sheet on the list (list_style_sheet) styles them all far faster.
QLabel* role_label(const QString& text, const char* role) {
    auto* label = new PlainLabel(text);
    label->setProperty("role", QString::fromLatin1(role));
    return label;
}

QToolButton* mini(const char* name, const char* icon_name, const std::string& tooltip, std::function<void()> on_click,
                  bool info = false) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("mini", true);
    if (info) button->setProperty("tone", QStringLiteral("info"));
    const auto set = Defaults::floatingactionbutton();
    button->setIcon(icon(QString::fromLatin1(icon_name), property_color(set, "foreground_color"), 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    set_plain_tooltip(button, q(tooltip));
    QObject::connect(button, &QToolButton::clicked, button, [on_click = std::move(on_click)] {
        if (on_click) on_click();
    });
    return button;
}

QLabel* status_icon(bool enabled) {
    return icon_label(enabled ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                      Theme::color(enabled ? "success" : "text_disabled"), 16);
}

std::string loaders_text(const ModMetadata& meta) {
    std::string text;
    for (const auto& loader : meta.loaders) text += (text.empty() ? "" : ", ") + loader_title(loader);
    return text;
}

// Left column and right button row of a card.
void fill_card(QFrame* card, QVBoxLayout* left, QHBoxLayout* buttons) {
    auto* row = new QHBoxLayout(card);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    row->setContentsMargins(pad, pad, pad, pad);
    left->setSpacing(4);
    buttons->setSpacing(8);
    row->addLayout(left, 1);
    row->addLayout(buttons);
}

}  // namespace

QFrame* make_list_card(const QString& object_name) {
    auto* card = new QFrame;
    card->setObjectName(object_name);
    card->setProperty("list_card", true);
    return card;
}

QString list_style_sheet() {
    const auto set = Defaults::floatingactionbutton();
    auto size = [](const char* name) { return QString::number(Theme::number(name)); };
    return QStringLiteral(
               "QFrame[list_card=\"true\"] { background: %1; border: 1px solid %2; border-radius: %3px; }"
               "QFrame[list_card=\"true\"] QLabel { border: none; background: transparent; }"
               "QLabel[role=\"name\"] { color: %4; font-size: %5px; font-weight: 600; }"
               "QLabel[role=\"secondary\"] { color: %6; font-size: %7px; }"
               "QLabel[role=\"tertiary\"] { color: %8; font-size: %7px; }"
               "QLabel[role=\"disabled\"] { color: %9; font-size: %7px; }"
               "QLabel[role=\"error\"] { color: %10; font-size: %7px; font-weight: 600; }"
               "QToolButton[mini=\"true\"] { background: %11; border: 1px solid %12; border-radius: 16px; }"
               "QToolButton[mini=\"true\"][tone=\"info\"] { background: %13; }"
               "QToolButton[mini=\"true\"]:hover { border-color: %14; }")
        .arg(css(Theme::color("bg_list")), css(Theme::color("border_color")), size("radius_sm"),
             css(Theme::color("text_color")), size("text_size_medium"), css(Theme::color("text_secondary")), size("text_size_xs"),
             css(Theme::color("text_tertiary")), css(Theme::color("text_disabled")))
        .arg(css(Theme::color("error")), css(property_color(set, "bgcolor")), css(Theme::color("border_light_color")),
             css(Theme::color("info")), css(Theme::color("primary")));
}

QFrame* make_mod_card(PageContext& app, const ModEntry& entry, bool has_backup,
                      const std::optional<std::string>& loader_key, const ModCardActions& actions) {
    auto* card = make_list_card(QStringLiteral("mod_card"));
    card->setProperty("mod_file", q(entry.filename));
    card->setProperty("mod_enabled", entry.enabled);
    auto* left = new QVBoxLayout;
    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(8);
    title_row->addWidget(status_icon(entry.enabled));
    auto* name = role_label(q(entry.display_name()), "name");
    name->setObjectName(QStringLiteral("mod_name"));
    title_row->addWidget(name);
    if (!entry.meta.version.empty()) title_row->addWidget(role_label(q(entry.meta.version), "secondary"));
    if (!fits_loader(entry.meta, loader_key.value_or(""))) {
        auto* other = role_label(q(app.trans("mod_for_other_loader", {{"loader", loaders_text(entry.meta)}})), "error");
        other->setObjectName(QStringLiteral("mod_other_loader"));
        title_row->addWidget(other);
    }
    title_row->addStretch();
    left->addLayout(title_row);
    if (!entry.meta.description.empty()) {
        auto* description = role_label(q(shorten(entry.meta.description, 100)), "tertiary");
        description->setObjectName(QStringLiteral("mod_description"));
        left->addWidget(description);
    }
    left->addWidget(role_label(q(entry.filename + " \u2022 " + size_text(entry.size, app.core().texts())), "disabled"));

    auto* buttons = new QHBoxLayout;
    if (entry.update_available)
        buttons->addWidget(mini("mod_update", "update", app.trans("update_mod"), actions.on_update, true));
    if (has_backup) buttons->addWidget(mini("mod_restore", "restore", app.trans("restore_backup"), actions.on_restore));
    if (entry.enabled) {
        buttons->addWidget(mini("mod_toggle", "power_settings_new", app.trans("disable_mod"), actions.on_toggle));
    } else {
        buttons->addWidget(mini("mod_toggle", "play_arrow", app.trans("enable_mod"), actions.on_toggle));
    }
    buttons->addWidget(mini("mod_delete", "delete", app.trans("delete"), actions.on_delete));
    fill_card(card, left, buttons);
    return card;
}

QFrame* make_resource_pack_card(PageContext& app, const ResourcePackEntry& pack, const PackCardActions& actions) {
    auto* card = make_list_card(QStringLiteral("pack_card"));
    card->setProperty("pack_file", q(pack.filename));
    auto* left = new QVBoxLayout;
    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(8);
    title_row->addWidget(status_icon(pack.enabled));
    title_row->addWidget(icon_label(QStringLiteral("palette"), Theme::color("primary"), 16));
    title_row->addWidget(role_label(q(pack.filename), "name"));
    title_row->addStretch();
    left->addLayout(title_row);
    const std::string kind = pack.folder ? "\U0001F4C1 \u041F\u0430\u043F\u043A\u0430" : "\U0001F4E6 ZIP";
    left->addWidget(role_label(q(kind + " \u2022 " + size_text(pack.size, app.core().texts())), "disabled"));

    auto* buttons = new QHBoxLayout;
    if (pack.enabled) {
        buttons->addWidget(mini("pack_toggle", "power_settings_new", app.trans("disable_resourcepack"), actions.on_toggle));
    } else {
        buttons->addWidget(mini("pack_toggle", "play_arrow", app.trans("enable_resourcepack"), actions.on_toggle));
    }
    buttons->addWidget(mini("pack_open", "folder", app.trans("open_directory"), actions.on_open));
    buttons->addWidget(mini("pack_delete", "delete", app.trans("delete"), actions.on_delete));
    fill_card(card, left, buttons);
    return card;
}

void run_list_action(QObject* owner, PageContext& app, std::function<void()> work, const std::string& success,
                     const std::string& failure, std::function<void()> then) {
    run_in_background(
        owner, std::move(work),
        [&app, success, then = std::move(then)] {
            app.alert().show_alert(success);
            if (then) then();
        },
        [&app, failure](const std::string& error) {
            Logger::error(failure + error);
            app.alert().show_alert("Error: " + error, true);
        });
}

QWidget* make_empty_notice(const QString& icon, const QString& text) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("empty_notice"));
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(icon_label(icon, Theme::color("text_tertiary"), 48), 0, Qt::AlignHCenter);
    auto* label = theme_label(text, "text_secondary", "text_size_medium");
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    return box;
}

ScrollColumn* make_tab_list(QWidget* tab, const QString& object_name) {
    auto* layout = new QVBoxLayout(tab);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    layout->setContentsMargins(pad, pad, pad, pad);
    auto* list = new ScrollColumn(8, tab);
    list->setStyleSheet(list->styleSheet() + list_style_sheet());
    list->setObjectName(object_name);
    layout->addWidget(list);
    return list;
}

}  // namespace quelt
