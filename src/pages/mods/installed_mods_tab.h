#pragma once
// The installed mods tab: lists the version's mods (scanned on a worker, drawn a slice at a
// time), checks Modrinth for updates in the background after each listing, and enables,
// disables, deletes, updates and restores mods, each on a worker with its message after.
#include <QWidget>
#include <functional>
#include <set>
#include <string>

#include "pages/mods/mods_state.h"

namespace quelt {

class PageContext;
class ScrollColumn;

class InstalledModsTab : public QWidget {
    Q_OBJECT
public:
    InstalledModsTab(PageContext& context, ModsState& state, QWidget* parent = nullptr);

    // Scans the folder again and redraws; starts an update check unless one runs.
    void rebuild();
    ScrollColumn* list() const { return list_; }
    bool checking_updates() const { return checking_; }

    void toggle(const ModEntry& entry);
    void remove(const ModEntry& entry);
    void restore(const ModEntry& entry);
    void update(const ModEntry& entry);

signals:
    // The list was scanned and drawn.
    void listed();
    // An update check ended; `found` mods have an update.
    void updates_checked(int found);

private:
    void draw();
    void check_updates();
    void act(std::function<void()> work, const std::string& success, const std::string& failure);

    PageContext& app_;
    ModsState& state_;
    std::set<std::string> backups_;  // file names with a backup
    ScrollColumn* list_ = nullptr;
    bool checking_ = false;
};

}  // namespace quelt
