/*
 * Lists the packs of one folder and carries out the buttons of their rows, with a PackKind
 * supplying all that differs between resource and shader packs. A rebuild scans the folder in the
 * background and then replaces packs_ and the painted rows together. A row's button comes back as
 * a file name, which on_action looks up in packs_. Toggling and deleting go through act, which
 * rebuilds the list after success.
 */
#include "pages/mods/resource_packs_tab.h"

#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/settings/util_service.h"
#include "ui/background_work.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The values are matched to PackKind's fields by position, so their order has to follow the
// struct. The first is a pointer to member that picks the folder out of ModFolders. The object is
// made at the first call and lives until the program ends.
const PackKind& resource_pack_kind() {
    static const PackKind kind{&ModFolders::resourcepacks,
                               "resource_packs_tab",
                               "resource_packs_list",
                               {"palette", "disable_resourcepack", "enable_resourcepack"},
                               "no_resourcepacks_installed",
                               "no_resourcepacks_installed_hint",
                               "resourcepack_enabled",
                               "resourcepack_disabled",
                               "resourcepack_deleted",
                               "confirm_delete_resourcepack",
                               "resourcepack"};
    return kind;
}

const PackKind& shader_pack_kind() {
    static const PackKind kind{&ModFolders::shaderpacks,
                               "shader_packs_tab",
                               "shader_packs_list",
                               {"auto_awesome", "disable_shaderpack", "enable_shaderpack"},
                               "no_shaderpacks_installed",
                               "no_shaderpacks_installed_hint",
                               "shaderpack_enabled",
                               "shaderpack_disabled",
                               "shaderpack_deleted",
                               "confirm_delete_shaderpack",
                               "shaderpack"};
    return kind;
}

PacksTab::PacksTab(PageContext& context, ModsState& state, const PackKind& kind, QWidget* parent)
    : QWidget(parent), app_(context), state_(state), kind_(kind) {
    setObjectName(QString::fromLatin1(kind_.tab_name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    panel_ = new CardListPanel(QString::fromLatin1(kind_.list_name), QString::fromLatin1(kind_.row.icon),
                               q(app_.trans(kind_.empty_title)), q(app_.trans(kind_.empty_hint)), this);
    column->addWidget(panel_);
    connect(panel_->view(), &CardListView::action, this, &PacksTab::on_action);
}

void PacksTab::rebuild() {
    // The background step gets its own copy of the path and touches no member of the tab. Creating
    // the folder first lets a version without one give an empty list; an existing folder is left
    // as it is.
    run_in_background(
        this,
        [dir = dir()] {
            std::filesystem::create_directories(dir);
            return scan_packs(dir);
        },
        [this](std::vector<ContentPack> packs) {
            // packs_ is replaced before the rows are shown, so a click on a new row finds its
            // entry. listed() comes last, when both are up to date.
            packs_ = std::move(packs);
            std::vector<CardRow> rows;
            rows.reserve(packs_.size());
            for (const auto& pack : packs_) rows.push_back(pack_card_row(app_, pack, kind_.row));
            panel_->show_rows(std::move(rows));
            emit listed();
        });
}

void PacksTab::on_action(const QString& key, const QString& action) {
    const std::string name = key.toStdString();
    for (const auto& pack : packs_) {
        // A name that is no longer in packs_ matches nothing, and the click is then ignored.
        if (pack.filename != name) continue;
        // A copy, because a rebuild replaces packs_ and would leave a reference into it dangling.
        const ContentPack chosen = pack;
        if (action == PACK_TOGGLE) toggle(chosen);
        else if (action == PACK_OPEN) open_folder(chosen);
        else if (action == PACK_DELETE) remove(chosen);
        return;
    }
}

// The list is read again only after success; a failed action leaves the shown rows as they were.
void PacksTab::act(std::function<void()> work, const std::string& success, const std::string& failure) {
    run_list_action(this, app_, std::move(work), success, failure, [this] { rebuild(); });
}

// The notice names the state after the change, but pack still holds the one before: an enabled
// pack gets the "disabled" text.
void PacksTab::toggle(const ContentPack& pack) {
    act([pack, dir = dir()] { toggle_pack(dir, pack); },
        app_.trans(pack.enabled ? kind_.disabled : kind_.enabled, {{"name", pack.filename}}),
        std::string("Failed to toggle ") + kind_.log_noun + ": ");
}

// Changes no file, so it needs neither act nor a rebuild. The path is made absolute so that it
// does not depend on the working directory, and a returned value is the error text, with none
// meaning success.
void PacksTab::open_folder(const ContentPack& pack) {
    const auto target = pack_folder_to_open(dir(), pack);
    // The file browser is started, not waited for: it lives as long as the user keeps it open.
    if (auto problem = UtilService::instance().open_mc_dir({std::filesystem::absolute(target).string()})) {
        Logger::error("Failed to open folder: " + *problem);
        app_.alert().show_alert("Error: " + *problem, true);
    }
}

// Nothing is deleted until the answer is yes. The callback holds its own copy of the pack, so the
// entry it names stays the same even if the list is rebuilt while the question is open.
void PacksTab::remove(const ContentPack& pack) {
    app_.alert().show_confirm(app_.trans("confirmation"), app_.trans(kind_.confirm_delete, {{"name", pack.filename}}),
                              [this, pack](bool yes) {
                                  if (!yes) return;
                                  act([pack, dir = dir()] { delete_pack(dir, pack); },
                                      app_.trans(kind_.deleted, {{"name", pack.filename}}),
                                      std::string("Failed to delete ") + kind_.log_noun + ": ");
                              });
}

}  // namespace quelt
