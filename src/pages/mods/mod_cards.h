#pragma once
// The cards of the installed mods and resource packs lists, the empty-list notices and how the
// lists run their file actions. A card shows the entry and forwards its buttons' clicks; it does
// nothing on its own.
#include <QFrame>
#include <functional>
#include <optional>
#include <string>

#include "engine/mods/mod_list.h"
#include "engine/mods/resource_packs.h"

namespace quelt {

class ScrollColumn;

class PageContext;

struct ModCardActions {
    std::function<void()> on_update;
    std::function<void()> on_restore;
    std::function<void()> on_toggle;
    std::function<void()> on_delete;
};

QFrame* make_mod_card(PageContext& app, const ModEntry& entry, bool has_backup,
                      const std::optional<std::string>& loader_key, const ModCardActions& actions);

struct PackCardActions {
    std::function<void()> on_toggle;
    std::function<void()> on_open;
    std::function<void()> on_delete;
};

QFrame* make_resource_pack_card(PageContext& app, const ResourcePackEntry& pack, const PackCardActions& actions);

// A file action of these lists (enable, disable, delete) on a worker. Done: the notice `success`,
// then `then`, on the GUI thread while `owner` lives. Failed: the log line `failure` + the error
// and a warning notice.
void run_list_action(QObject* owner, PageContext& app, std::function<void()> work, const std::string& success,
                     const std::string& failure, std::function<void()> then);

// A centred icon over a text, for an empty list.
QWidget* make_empty_notice(const QString& icon, const QString& text);

// The list card box every card of these lists uses.
QFrame* make_list_card(const QString& object_name);
// The one style sheet of every list these cards go into.
QString list_style_sheet();
// A tab's whole area as one padded list of these cards, named `object_name`.
ScrollColumn* make_tab_list(QWidget* tab, const QString& object_name);

}  // namespace quelt
