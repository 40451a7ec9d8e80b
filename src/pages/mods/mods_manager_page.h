#pragma once
// The mods manager of one version: its installed mods, a Modrinth mod browser, its resource
// packs and its shader packs, as four tabs. A version that takes no mods shows why instead. Built anew each time it
// is opened: new ModsManagerPage(context, version_key).
#include <QWidget>
#include <memory>
#include <string>

#include "pages/mods/mods_state.h"

class QStackedWidget;

namespace quelt {

class InstalledModsTab;
class ModBrowserTab;
class ModTabBar;
class PageContext;
class PacksTab;

class ModsManagerPage : public QWidget {
    Q_OBJECT
public:
    ModsManagerPage(PageContext& context, const std::string& version_key, QWidget* parent = nullptr);

    bool supported() const { return supported_; }
    void switch_tab(int index);
    ModTabBar* tabs() const { return tabs_; }
    InstalledModsTab* installed_tab() const { return installed_; }
    ModBrowserTab* browser_tab() const { return browser_; }
    PacksTab* packs_tab() const { return packs_; }
    PacksTab* shaders_tab() const { return shaders_; }
    const ModsState& state() const { return *state_; }

private:
    void build_unsupported(const std::string& title, const std::string& description);

    PageContext& app_;
    std::unique_ptr<ModsState> state_;
    bool supported_ = false;
    ModTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    InstalledModsTab* installed_ = nullptr;
    ModBrowserTab* browser_ = nullptr;
    PacksTab* packs_ = nullptr;
    PacksTab* shaders_ = nullptr;
};

}  // namespace quelt
