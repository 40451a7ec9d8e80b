#pragma once
// The resource packs tab: lists packed and folder packs (scanned on a worker), enables and
// disables them, opens their folder in the file browser and deletes them after asking.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/mods/resource_packs.h"
#include "pages/mods/mods_state.h"

namespace quelt {

class PageContext;
class ScrollColumn;

class ResourcePacksTab : public QWidget {
    Q_OBJECT
public:
    ResourcePacksTab(PageContext& context, ModsState& state, QWidget* parent = nullptr);

    void rebuild();
    ScrollColumn* list() const { return list_; }
    const std::vector<ResourcePackEntry>& packs() const { return packs_; }

    void toggle(const ResourcePackEntry& pack);
    void open_folder(const ResourcePackEntry& pack);
    void remove(const ResourcePackEntry& pack);

signals:
    void listed();

private:
    void act(std::function<void()> work, const std::string& success, const std::string& failure);

    PageContext& app_;
    ModsState& state_;
    std::vector<ResourcePackEntry> packs_;
    ScrollColumn* list_ = nullptr;
};

}  // namespace quelt
