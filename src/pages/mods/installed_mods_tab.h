#pragma once
// The installed mods tab: lists the version's mods (scanned on a worker, painted as one list),
// checks Modrinth for updates in the background after each listing, and enables, disables,
// deletes, updates and restores mods, each on a worker with its message after. "Update all"
// updates every mod with an update in one run on a worker and ends with a summary.
#include <QWidget>
#include <functional>
#include <set>
#include <string>

#include "pages/mods/mods_state.h"

class QPushButton;

namespace quelt {

class CardListPanel;
class CardListView;
class PageContext;

class InstalledModsTab : public QWidget {
    Q_OBJECT
public:
    InstalledModsTab(PageContext& context, ModsState& state, QWidget* parent = nullptr);

    // Scans the folder again and redraws; starts an update check unless one runs.
    void rebuild();
    CardListView* list() const;
    CardListPanel* panel() const { return panel_; }
    QPushButton* update_all_button() const { return update_all_; }
    bool checking_updates() const { return checking_; }
    // The listed mod whose listed file name is `filename`, or none.
    const ModEntry* entry(const std::string& filename) const;

    void toggle(const ModEntry& entry);
    void remove(const ModEntry& entry);
    void restore(const ModEntry& entry);
    void update(const ModEntry& entry);
    // Updates every listed mod that has an update.
    void update_all();

signals:
    // The list was scanned and drawn.
    void listed();
    // An update check ended; `found` mods have an update.
    void updates_checked(int found);
    // An "update all" run ended.
    void updated_all(int updated, int failed);

private:
    void draw();
    void check_updates();
    void on_action(const QString& key, const QString& action);
    void act(std::function<void()> work, const std::string& success, const std::string& failure);

    PageContext& app_;
    ModsState& state_;
    std::set<std::string> backups_;  // file names with a backup
    CardListPanel* panel_ = nullptr;
    QPushButton* update_all_ = nullptr;
    bool checking_ = false;
    bool updating_ = false;
};

}  // namespace quelt
