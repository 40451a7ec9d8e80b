#pragma once
// A pack tab of the mods manager: the resource packs or the shader packs of the version, packed
// and folder packs alike (scanned on a worker, painted as one list). Enables and disables them,
// opens their folder in the file browser and deletes them after asking.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/mods/resource_packs.h"
#include "pages/mods/mod_cards.h"
#include "pages/mods/mods_state.h"

namespace quelt {

class PageContext;

// What tells the two pack tabs apart: their folder, names and texts.
struct PackKind {
    std::filesystem::path ModFolders::*folder;
    const char* tab_name;
    const char* list_name;
    PackTexts row;
    const char* empty_title;
    const char* empty_hint;
    const char* enabled;  // notices, with {name}
    const char* disabled;
    const char* deleted;
    const char* confirm_delete;
    const char* log_noun;  // "resourcepack" in "Failed to toggle resourcepack: "
};
const PackKind& resource_pack_kind();
const PackKind& shader_pack_kind();

class PacksTab : public QWidget {
    Q_OBJECT
public:
    PacksTab(PageContext& context, ModsState& state, const PackKind& kind, QWidget* parent = nullptr);

    void rebuild();
    CardListView* list() const { return panel_->view(); }
    CardListPanel* panel() const { return panel_; }
    const std::vector<ContentPack>& packs() const { return packs_; }

    void toggle(const ContentPack& pack);
    void open_folder(const ContentPack& pack);
    void remove(const ContentPack& pack);

signals:
    void listed();

private:
    void on_action(const QString& key, const QString& action);
    void act(std::function<void()> work, const std::string& success, const std::string& failure);
    const std::filesystem::path& dir() const { return state_.folders.*kind_.folder; }

    PageContext& app_;
    ModsState& state_;
    const PackKind& kind_;
    std::vector<ContentPack> packs_;
    CardListPanel* panel_ = nullptr;
};

}  // namespace quelt
