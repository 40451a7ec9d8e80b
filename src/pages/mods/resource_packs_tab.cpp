#include "pages/mods/resource_packs_tab.h"

#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/settings/util_service.h"
#include "pages/mods/mod_cards.h"
#include "ui/background_work.h"
#include "ui/kit/scroll_column.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

ResourcePacksTab::ResourcePacksTab(PageContext& context, ModsState& state, QWidget* parent)
    : QWidget(parent), app_(context), state_(state) {
    setObjectName(QStringLiteral("resource_packs_tab"));
    list_ = make_tab_list(this, QStringLiteral("resource_packs_list"));
}

void ResourcePacksTab::rebuild() {
    run_in_background(
        this,
        [dir = state_.folders.resourcepacks] {
            std::filesystem::create_directories(dir);
            return scan_resource_packs(dir);
        },
        [this](std::vector<ResourcePackEntry> packs) {
            packs_ = std::move(packs);
            if (packs_.empty()) {
                list_->clear();
                list_->add(make_empty_notice(QStringLiteral("palette"), QString::fromStdString(app_.trans("no_resourcepacks_installed"))));
            } else {
                list_->set_items(static_cast<int>(packs_.size()), [this](int index) -> QWidget* {
                    const ResourcePackEntry pack = packs_[static_cast<size_t>(index)];
                    return make_resource_pack_card(app_, pack,
                                                   {.on_toggle = [this, pack] { toggle(pack); },
                                                    .on_open = [this, pack] { open_folder(pack); },
                                                    .on_delete = [this, pack] { remove(pack); }});
                });
            }
            emit listed();
        });
}

void ResourcePacksTab::act(std::function<void()> work, const std::string& success, const std::string& failure) {
    run_list_action(this, app_, std::move(work), success, failure, [this] { rebuild(); });
}

void ResourcePacksTab::toggle(const ResourcePackEntry& pack) {
    act([pack, dir = state_.folders.resourcepacks] { toggle_resource_pack(dir, pack); },
        app_.trans(pack.enabled ? "resourcepack_disabled" : "resourcepack_enabled", {{"name", pack.filename}}),
        "Failed to toggle resourcepack: ");
}

void ResourcePacksTab::open_folder(const ResourcePackEntry& pack) {
    const auto target = resource_pack_folder_to_open(state_.folders.resourcepacks, pack);
    // The file browser is started, not waited for: it lives as long as the user keeps it open.
    if (auto problem = UtilService::instance().open_mc_dir({std::filesystem::absolute(target).string()})) {
        Logger::error("Failed to open folder: " + *problem);
        app_.alert().show_alert("Error: " + *problem, true);
    }
}

void ResourcePacksTab::remove(const ResourcePackEntry& pack) {
    app_.alert().show_confirm(app_.trans("confirmation"), app_.trans("confirm_delete_resourcepack", {{"name", pack.filename}}),
                              [this, pack](bool yes) {
                                  if (!yes) return;
                                  act([pack, dir = state_.folders.resourcepacks] { delete_resource_pack(dir, pack); },
                                      app_.trans("resourcepack_deleted", {{"name", pack.filename}}),
                                      "Failed to delete resourcepack: ");
                              });
}

}  // namespace quelt
