#pragma once
// The manager of one version's content, as tabs: for a mod-loader version its installed mods
// and a Modrinth mod browser, and for every version its resource packs and shader packs. Each
// tab of files has "Add file", "Open folder" and a drop target around it (ContentTabFrame). A
// version without a game folder shows why instead. Built anew each time it is opened:
// new ModsManagerPage(context, version_key).
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/mods/mods_state.h"

class QStackedWidget;

namespace quelt {

class ContentTabFrame;
class InstalledModsTab;
class ModBrowserTab;
class ModTabBar;
class PageContext;
class PacksTab;

class ModsManagerPage : public QWidget {
    Q_OBJECT
public:
    ModsManagerPage(PageContext& context, const std::string& version_key, QWidget* parent = nullptr);

    // Whether the version takes mods: only then are the mods and browser tabs there.
    bool supported() const { return supported_; }
    // Shows the tab at `index` of the tab bar (the mods tabs come first when there are any).
    void switch_tab(int index);
    int tab_count() const { return static_cast<int>(tabs_shown_.size()); }
    ModTabBar* tabs() const { return tabs_; }
    InstalledModsTab* installed_tab() const { return installed_; }
    ModBrowserTab* browser_tab() const { return browser_; }
    PacksTab* packs_tab() const { return packs_; }
    PacksTab* shaders_tab() const { return shaders_; }
    // The frame with the add and open buttons around the tab of `kind`, or null without one.
    ContentTabFrame* frame(ContentKind kind) const;
    const ModsState& state() const { return *state_; }

private:
    struct TabEntry {
        QString icon;
        std::string label_key;
        QWidget* widget;
        std::function<void()> on_shown;  // after a switch to the tab
    };
    void add_tab(const QString& icon, const std::string& label_key, QWidget* widget, std::function<void()> on_shown = {});
    // `tab` inside the add/open row and drop target for files of `kind`; `rebuild` lists it again.
    QWidget* framed(ContentKind kind, QWidget* tab, std::function<void()> rebuild);
    void build_unsupported(const std::string& title, const std::string& description);

    PageContext& app_;
    std::unique_ptr<ModsState> state_;
    bool supported_ = false;
    ModTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<TabEntry> tabs_shown_;
    std::vector<ContentTabFrame*> frames_;
    InstalledModsTab* installed_ = nullptr;
    ModBrowserTab* browser_ = nullptr;
    PacksTab* packs_ = nullptr;
    PacksTab* shaders_ = nullptr;
};

}  // namespace quelt
