/*
 * Builds the rows that the painted card lists show for mods and content packs, and supplies the
 * pieces around them. A row takes its file name as key and gets buttons with fixed ids, so a press
 * can be traced back to a file and an action. CardListPanel shows the rows or an empty notice in
 * their place, and run_list_action() does an action's work on a worker and reports how it ended.
 * The last functions make and style cards built from widgets.
 */
#include "pages/mods/mod_cards.h"

#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/mods/mod_folders.h"
#include "engine/session/app_core.h"
#include "ui/background_work.h"
#include "ui/icons.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Puts commas only between titles: one loader gives its title alone, two give "A, B", and none
// gives an empty text.
std::string loaders_text(const ModMetadata& meta) {
    std::string text;
    for (const auto& loader : meta.loaders) text += (text.empty() ? "" : ", ") + loader_title(loader);
    return text;
}

// The on/off button: the same power symbol either way, lit while the entry is on.
CardButton power_button(const QString& id, bool enabled, const std::string& tooltip) {
    return {id, QStringLiteral("power_settings_new"), q(tooltip), Theme::color(enabled ? "success" : "text_disabled"), {}};
}

// Leaves both colours unset; a caller that wants another look sets them afterwards, as the update
// button does.
CardButton plain_button(const QString& id, const char* icon, const std::string& tooltip) {
    return {id, QString::fromLatin1(icon), q(tooltip), {}, {}};
}

CardMark off_mark(PageContext& app) { return {q(app.trans("entry_off")), Theme::color("text_secondary")}; }

}  // namespace

// Update and restore buttons appear only when there is an update or a backup, while the power and
// delete buttons are on every row. A switched-off mod is both dimmed and marked as off.
CardRow mod_card_row(PageContext& app, const ModEntry& entry, bool has_backup,
                     const std::optional<std::string>& loader_key) {
    CardRow row;
    row.key = q(entry.filename);
    row.icon = QStringLiteral("extension");
    row.icon_color = Theme::color("primary");
    row.title = q(entry.display_name());
    row.version = q(entry.meta.version);
    row.dimmed = !entry.enabled;
    if (!entry.enabled) row.marks.push_back(off_mark(app));
    // Shows "?" when the latest version carries no number. The text is used only if an update is
    // available, in the mark and in the button's tooltip.
    const std::string next = text_member(entry.latest_version, "version_number", "?");
    if (entry.update_available) row.marks.push_back({q(app.trans("mod_update_mark", {{"version", next}})), Theme::color("info")});
    if (!fits_loader(entry.meta, loader_key.value_or("")))
        row.marks.push_back({q(app.trans("mod_for_other_loader", {{"loader", loaders_text(entry.meta)}})), Theme::color("error")});
    if (!entry.meta.description.empty()) row.description = q(shorten(entry.meta.description, 100));
    row.detail = q(entry.filename + " \u2022 " + size_text(entry.size, app.core().texts()));
    if (entry.update_available) {
        CardButton update = plain_button(MOD_UPDATE, "update", app.trans("update_mod_to", {{"version", next}}));
        update.background = Theme::color("info");
        row.actions.push_back(update);
    }
    if (has_backup) row.actions.push_back(plain_button(MOD_RESTORE, "restore", app.trans("restore_backup")));
    // The colour shows the present state but the tooltip names what a press will do, so an enabled
    // mod is lit and offers "disable_mod".
    row.actions.push_back(power_button(MOD_TOGGLE, entry.enabled, app.trans(entry.enabled ? "disable_mod" : "enable_mod")));
    row.actions.push_back(plain_button(MOD_DELETE, "delete", app.trans("delete")));
    return row;
}

// Serves more than one kind of pack: the icon and the enable and disable wording come from texts,
// the rest is shared. The file name is both key and title.
CardRow pack_card_row(PageContext& app, const ContentPack& pack, const PackTexts& texts) {
    CardRow row;
    row.key = q(pack.filename);
    row.icon = QString::fromLatin1(texts.icon);
    row.icon_color = Theme::color("primary");
    row.title = q(pack.filename);
    row.dimmed = !pack.enabled;
    if (!pack.enabled) row.marks.push_back(off_mark(app));
    row.detail = q(app.trans(pack.folder ? "pack_kind_folder" : "pack_kind_zip") + " \u2022 " +
                   size_text(pack.size, app.core().texts()));
    row.actions.push_back(power_button(PACK_TOGGLE, pack.enabled, app.trans(pack.enabled ? texts.disable : texts.enable)));
    row.actions.push_back(plain_button(PACK_OPEN, "folder", app.trans("open_directory")));
    row.actions.push_back(plain_button(PACK_DELETE, "delete", app.trans("delete")));
    return row;
}

// The view is added first, and a stacked layout shows its first widget, so the empty list is
// visible until show_rows() decides.
CardListPanel::CardListPanel(const QString& list_name, const QString& icon, const QString& title, const QString& hint,
                             QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    outer->setContentsMargins(pad, pad, pad, pad);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);
    view_ = new CardListView(list_name, this);
    notice_ = make_empty_notice(icon, title, hint);
    stack_->addWidget(view_);
    stack_->addWidget(notice_);
}

void CardListPanel::show_rows(std::vector<CardRow> rows) {
    // Read before the rows are moved away, after which the vector's content can no longer be
    // relied on. The scroll position is likewise taken before set_rows() replaces the rows.
    const bool empty = rows.empty();
    const int scrolled = view_->verticalScrollBar()->value();
    view_->cards()->set_rows(std::move(rows));
    // A rebuild after an action keeps the player where they were in a long list: laid out now,
    // so the scroll range is there to hold the old position.
    view_->doItemsLayout();
    // The scroll bar limits the value to its range: a position of 900 in a list that now ends at
    // 600 becomes 600.
    view_->verticalScrollBar()->setValue(scrolled);
    stack_->setCurrentWidget(empty ? notice_ : static_cast<QWidget*>(view_));
}

bool CardListPanel::showing_notice() const { return stack_->currentWidget() == notice_; }

// The owner is passed on to run_in_background(), and app is held by reference, so it must outlive
// the work. Only success runs then, which may be empty. The failure text is a prefix for the log;
// the player sees "Error: " and the exception's text instead.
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

// Returned without a parent, so the caller must put it into a layout or otherwise own it. The
// stretches above and below keep the content centred in height, and an empty hint adds no second
// label.
QWidget* make_empty_notice(const QString& icon, const QString& text, const QString& hint) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("empty_notice"));
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(icon_label(icon, Theme::color("text_tertiary"), 48), 0, Qt::AlignHCenter);
    auto* label = theme_label(text, "text_secondary", "text_size_medium");
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    if (!hint.isEmpty()) {
        auto* more = theme_label(hint, "text_tertiary", "text_size_sm");
        more->setObjectName(QStringLiteral("empty_hint"));
        more->setAlignment(Qt::AlignCenter);
        more->setWordWrap(true);
        more->setMaximumWidth(520);
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return box;
}

QFrame* make_list_card(const QString& object_name) {
    auto* card = new QFrame;
    card->setObjectName(object_name);
    // The style sheet selects cards by this property, which leaves the object name free to tell
    // them apart.
    card->setProperty("list_card", true);
    return card;
}

// Widgets opt in through the properties list_card, role, mini and tone. Qt evaluates these when it
// polishes a widget, so one changed later needs the style applied again.
QString list_style_sheet() {
    const auto set = Defaults::floatingactionbutton();
    auto size = [](const char* name) { return QString::number(Theme::number(name)); };
    // The first arg() call fills %1 to %9 and the second takes the five markers left, %10 to %14,
    // in rising order. A new marker therefore needs its value at the matching place; %7 is used
    // several times but takes one value.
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

}  // namespace quelt
