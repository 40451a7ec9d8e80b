/*
 * Looks up the version, then builds either a notice or a stack of content tabs with a bar above
 * it. The tabs share one ModsState, which is made before them because they are constructed with a
 * reference to it. A tab has the same index in the bar, in stack_ and in tabs_shown_, and
 * switch_tab relies on that to keep bar and page together and to run the tab's on_shown.
 */
#include "pages/mods/mods_manager_page.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "pages/mods/content_tab_frame.h"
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
    // An unknown version is titled with its key. The back action captures the context and not the
    // page, so it does not depend on the page being alive.
    app_.header().set_params(
        {.title = q(app_.trans("mods_manager_title", {{"version", record ? record->name : version_key}})),
         .show_back_btn = true,
         .on_back = [&app = app_] { app.open_page({PageId::Versions}); }});
    // Both early returns leave state_, tabs_ and the tab pointers null, so state() may not be
    // called on such a page, while switch_tab does nothing there.
    if (!record) {
        build_unsupported(app_.trans("version_not_found"), "");
        return;
    }
    // Every version with a game folder has packs; only mod-loader versions also take mods.
    const auto folders = mod_folders(*record, util::minecraft_dir());
    if (!folders) {
        build_unsupported(app_.trans("mods_not_supported"), app_.trans("mods_not_supported_desc"));
        return;
    }
    supported_ = mods_supported(*record);
    state_ = std::make_unique<ModsState>(ModsState{*record, *folders, modrinth_loader_key(*record), record->version, {}});
    stack_ = new QStackedWidget(this);

    // The mods tabs are added first, so the resource packs have index 2 in a version that takes
    // mods and index 0 in one that does not.
    if (supported_) {
        installed_ = new InstalledModsTab(app_, *state_);
        add_tab(QStringLiteral("folder"), "installed_mods",
                framed(ContentKind::Mod, installed_, [this] { installed_->rebuild(); }));
        browser_ = new ModBrowserTab(app_, *state_, [this] { installed_->rebuild(); });
        // The search runs on showing the tab only while there are no results, so coming back keeps
        // the list the player had.
        add_tab(QStringLiteral("search"), "browse_mods", browser_, [this] {
            if (!browser_->has_results()) browser_->search();
        });
    }
    // Pack tabs are listed again at each switch to them, which picks up files changed in the
    // folder meanwhile.
    packs_ = new PacksTab(app_, *state_, resource_pack_kind());
    add_tab(QStringLiteral("palette"), "resourcepacks",
            framed(ContentKind::ResourcePack, packs_, [this] { packs_->rebuild(); }), [this] { packs_->rebuild(); });
    shaders_ = new PacksTab(app_, *state_, shader_pack_kind());
    add_tab(QStringLiteral("auto_awesome"), "shaderpacks",
            framed(ContentKind::ShaderPack, shaders_, [this] { shaders_->rebuild(); }), [this] { shaders_->rebuild(); });

    std::vector<ModTabBar::Tab> bar;
    // The bar copies its tabs when it is made, so it has to come after the last add_tab.
    for (const auto& tab : tabs_shown_) bar.push_back({tab.icon, q(app_.trans(tab.label_key))});
    tabs_ = new ModTabBar(bar, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabs_);
    column->addWidget(stack_, 1);
    connect(tabs_, &ModTabBar::tab_chosen, this, [this](int index) { switch_tab(index); });
    if (installed_) installed_->rebuild();
    packs_->rebuild();  // makes the pack folders at once, for the player to fill
    shaders_->rebuild();
}

// Adding to the stack and to tabs_shown_ in one step keeps their indexes equal. The stack also
// becomes the widget's parent and so its owner.
void ModsManagerPage::add_tab(const QString& icon, const std::string& label_key, QWidget* widget,
                              std::function<void()> on_shown) {
    stack_->addWidget(widget);
    tabs_shown_.push_back({icon, label_key, widget, std::move(on_shown)});
}

QWidget* ModsManagerPage::framed(ContentKind kind, QWidget* tab, std::function<void()> rebuild) {
    auto* frame = new ContentTabFrame(app_, kind, state_->folders.of(kind), tab, std::move(rebuild));
    frames_.push_back(frame);
    return frame;
}

// Gives null for mods in a version that does not take them, as that frame is not made.
ContentTabFrame* ModsManagerPage::frame(ContentKind kind) const {
    for (auto* frame : frames_)
        if (frame->kind() == kind) return frame;
    return nullptr;
}

// Serves clicks, where the bar has already moved, as well as direct calls, where it still has to.
// on_shown runs only when the page really changes, so asking for the shown tab again starts no new
// listing or search.
void ModsManagerPage::switch_tab(int index) {
    if (!tabs_ || index < 0 || index >= tab_count()) return;
    if (tabs_->current() != index) tabs_->set_current(index);
    if (stack_->currentIndex() == index) return;
    stack_->setCurrentIndex(index);
    if (const auto& shown = tabs_shown_[static_cast<size_t>(index)].on_shown) shown();
}

// Sets the page's layout, and a widget takes only one, so the constructor returns right after
// calling this.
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
