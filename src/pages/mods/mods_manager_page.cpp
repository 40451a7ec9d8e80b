#include "pages/mods/mods_manager_page.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/resource_packs_tab.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ModsManagerPage::ModsManagerPage(PageContext& context, const std::string& version_key, QWidget* parent)
    : QWidget(parent), app_(context) {
    setObjectName(QStringLiteral("page_mods"));
    app_.footer().set_params({});
    const auto record = app_.core().versions().get(version_key);
    app_.header().set_params(
        {.title = q(app_.trans("mods_manager_title", {{"version", record ? record->name : version_key}}))});
    if (!record) {
        build_unsupported(app_.trans("version_not_found"), "");
        return;
    }
    const auto folders = mod_folders(*record, util::minecraft_dir());
    supported_ = mods_supported(*record) && folders.has_value();
    if (!supported_) {
        build_unsupported(app_.trans("mods_not_supported"), app_.trans("mods_not_supported_desc"));
        return;
    }
    state_ = std::make_unique<ModsState>(ModsState{*record, *folders, modrinth_loader_key(*record), record->version, {}});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new ModTabBar({{QStringLiteral("folder"), q(app_.trans("installed_mods"))},
                           {QStringLiteral("search"), q(app_.trans("browse_mods"))},
                           {QStringLiteral("palette"), q(app_.trans("resourcepacks"))},
                           {QStringLiteral("auto_awesome"), q(app_.trans("shaderpacks"))}},
                          this);
    column->addWidget(tabs_);
    stack_ = new QStackedWidget(this);
    installed_ = new InstalledModsTab(app_, *state_, stack_);
    browser_ = new ModBrowserTab(app_, *state_, [this] { installed_->rebuild(); }, stack_);
    packs_ = new PacksTab(app_, *state_, resource_pack_kind(), stack_);
    shaders_ = new PacksTab(app_, *state_, shader_pack_kind(), stack_);
    stack_->addWidget(installed_);
    stack_->addWidget(browser_);
    stack_->addWidget(packs_);
    stack_->addWidget(shaders_);
    column->addWidget(stack_, 1);
    connect(tabs_, &ModTabBar::tab_chosen, this, [this](int index) { switch_tab(index); });
    installed_->rebuild();
    packs_->rebuild();  // makes the pack folders at once, for the player to fill
    shaders_->rebuild();
}

void ModsManagerPage::switch_tab(int index) {
    if (!supported_) return;
    if (tabs_->current() != index) tabs_->set_current(index);
    if (stack_->currentIndex() == index) return;
    stack_->setCurrentIndex(index);
    if (index == 1 && !browser_->has_results()) browser_->search();
    if (index == 2) packs_->rebuild();
    if (index == 3) shaders_->rebuild();
}

void ModsManagerPage::build_unsupported(const std::string& title, const std::string& description) {
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(icon_label(QStringLiteral("block"), Theme::color("text_tertiary"), 64), 0, Qt::AlignHCenter);
    auto* heading = theme_label(q(title), "text_color", "text_size_large");
    heading->setObjectName(QStringLiteral("mods_not_supported"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    if (!description.empty()) {
        auto* detail = theme_label(q(description), "text_secondary", "text_size_sm");
        detail->setAlignment(Qt::AlignCenter);
        column->addWidget(detail, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}

}  // namespace quelt
