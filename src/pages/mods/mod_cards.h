#pragma once
// The rows of the installed mods and pack lists (painted cards, see ui/kit/card_list.h), the
// panel that holds such a list or its empty-list notice, and how the lists run their file
// actions. A row shows the entry and names its buttons; the tab that owns it acts on them.
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/mods/mod_list.h"
#include "engine/mods/resource_packs.h"
#include "ui/kit/card_list.h"

class QStackedLayout;

namespace quelt {

class PageContext;

// The buttons of a mod row, as CardListView::action names them.
inline const QString MOD_UPDATE = QStringLiteral("mod_update");
inline const QString MOD_RESTORE = QStringLiteral("mod_restore");
inline const QString MOD_TOGGLE = QStringLiteral("mod_toggle");
inline const QString MOD_DELETE = QStringLiteral("mod_delete");
// The buttons of a pack row (resource and shader packs).
inline const QString PACK_TOGGLE = QStringLiteral("pack_toggle");
inline const QString PACK_OPEN = QStringLiteral("pack_open");
inline const QString PACK_DELETE = QStringLiteral("pack_delete");

// The row of one installed mod; its key is the listed file name.
CardRow mod_card_row(PageContext& app, const ModEntry& entry, bool has_backup,
                     const std::optional<std::string>& loader_key);

// The texts of a pack list: resource packs and shader packs differ only in these.
struct PackTexts {
    const char* icon;
    const char* disable;  // tooltip keys
    const char* enable;
};
// The row of one pack; its key is the listed file name.
CardRow pack_card_row(PageContext& app, const ContentPack& pack, const PackTexts& texts);

// A tab's whole area: the painted list, or in its place a notice of what to do while the list
// is empty.
class CardListPanel : public QWidget {
    Q_OBJECT
public:
    CardListPanel(const QString& list_name, const QString& icon, const QString& title, const QString& hint,
                  QWidget* parent = nullptr);

    CardListView* view() const { return view_; }
    // Shows `rows`, or the notice when there are none; the scroll position stays where it was.
    void show_rows(std::vector<CardRow> rows);
    bool showing_notice() const;

private:
    QStackedLayout* stack_ = nullptr;
    CardListView* view_ = nullptr;
    QWidget* notice_ = nullptr;
};

// A file action of these lists (enable, disable, delete) on a worker. Done: the notice `success`,
// then `then`, on the GUI thread while `owner` lives. Failed: the log line `failure` + the error
// and a warning notice.
void run_list_action(QObject* owner, PageContext& app, std::function<void()> work, const std::string& success,
                     const std::string& failure, std::function<void()> then);

// A centred icon over a text (and a smaller hint under it, when given), for an empty list.
QWidget* make_empty_notice(const QString& icon, const QString& text, const QString& hint = {});

// The list card box of the lists still made of widgets (the mod browser's results).
QFrame* make_list_card(const QString& object_name);
// The one style sheet of every list these cards go into.
QString list_style_sheet();

}  // namespace quelt
