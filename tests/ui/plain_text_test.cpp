// Text from outside shows as text wherever the window puts it: markup in a Modrinth title or
// description, a pack server's pack name, a mod's name from its jar, a profile's or version's
// name, and an error or question reaches every label and tooltip literally, never as HTML.
#include <gtest/gtest.h>

#include <QLabel>

#include "app_harness.h"
#include "engine/catalogue/versions.h"
#include "engine/mods/mod_mirror.h"
#include "engine/settings/profiles.h"
#include "modrinth_answers.h"
#include "pages/modpacks/modpack_install_modal.h"
#include "pages/modpacks/modpacks_page.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/mods_manager_page.h"
#include "ui/kit/card_list.h"
#include "plain_text_check.h"
#include "ui/card/card_grid.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/scroll_column.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::check_plain;
using test::MARKUP;
using test::pump_until;

const QString Q_MARKUP = QString::fromStdString(MARKUP);

class PlainText : public ::testing::Test {
protected:
    test::TempDir world_dir;
    test::ModMirror world_mirror{world_dir / "world"};
    std::unique_ptr<test::AppHarness> harness;
    stdfs::path game = world_dir / "games" / "tech";

    // A Fabric version "tech" named with markup, as a pack installed from Modrinth is named
    // after the pack's title.
    void start() {
        const json catalogue = {{"tech", {{"name", MARKUP},
                                          {"client", "Fabric"},
                                          {"version", "1.20.1"},
                                          {"loader", "fabric-loader-0.14.21-1.20.1"},
                                          {"path", game.string()}}}};
        harness = std::make_unique<test::AppHarness>(json::object(), catalogue);
        harness->server.serve_text("/api/mods", json::array({{{"name", MARKUP}, {"client", {{"ver_id", "marked"}}}}}).dump(),
                                   "application/json");
        harness->start();
    }
    void add_modrinth_project(const std::string& id, const std::string& type) {
        auto& world = world_mirror.world;
        // The id sorts first, so the project is on the first page of results.
        world.modrinth_projects[id] = mirror::modrinth_project(id, "marked-" + type, MARKUP, type, MARKUP, world, json::array());
        world.modrinth_versions[id] = json::array();
    }
    QWidget* window() { return harness->window.get(); }
};

TEST_F(PlainText, ModrinthTitlesAndDescriptionsShowAsText) {
    add_modrinth_project("0MARKED0", "modpack");
    add_modrinth_project("0MARKED1", "mod");
    start();

    harness->window->show(PageRequest{PageId::Modpacks, {}});
    auto* packs = qobject_cast<ModpacksPage*>(harness->window->current_page());
    ASSERT_NE(packs, nullptr);
    ASSERT_TRUE(pump_until([&] { return packs->model()->rowCount() > 0; }, 8000));
    test::pump(100);
    // Cards are painted with the painter's plain text; the widgets around them are checked.
    check_plain(packs);

    auto* modal = ModpackInstallModal::open(*harness->app, "marked-modpack", MARKUP, window());
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(pump_until([&] { return modal->loaded(); }, 8000));
    EXPECT_GE(check_plain(modal).size(), 1u) << "the dialog's title is the pack's";
    modal->close();

    harness->window->show(PageRequest{PageId::Mods, "tech"});
    auto* mods = qobject_cast<ModsManagerPage*>(harness->window->current_page());
    ASSERT_NE(mods, nullptr);
    mods->tabs()->button(1)->click();
    ASSERT_TRUE(pump_until([&] { return mods->browser_tab()->model()->rowCount() > 0; }, 8000));
    test::pump(100);
    check_plain(mods->browser_tab());
    check_plain(window());
}

TEST_F(PlainText, AModsNameAndDescriptionFromItsJarShowAsText) {
    stdfs::create_directories(game / "mods");
    const json meta = {{"schemaVersion", 1}, {"id", "marked"}, {"name", MARKUP}, {"version", "1.0"}, {"description", MARKUP}};
    test::write_text(game / "mods" / "marked.jar", mirror::make_zip({{"fabric.mod.json", meta.dump()}}));
    start();
    harness->window->show(PageRequest{PageId::Mods, "tech"});
    auto* mods = qobject_cast<ModsManagerPage*>(harness->window->current_page());
    ASSERT_NE(mods, nullptr);
    // The list paints its rows with QPainter::drawText, which never reads markup: the row holds
    // the text as it came.
    CardListView* list = mods->installed_tab()->list();
    ASSERT_TRUE(pump_until([&] { return list->cards()->rows().size() == 1; }, 8000));
    EXPECT_EQ(list->cards()->row(0).title, Q_MARKUP);
    EXPECT_EQ(list->cards()->row(0).description, Q_MARKUP);
    check_plain(mods->installed_tab());
}

TEST_F(PlainText, NamesOfVersionsPacksAndProfilesShowAsTextOnEveryPage) {
    start();
    // A Microsoft account's name comes from the game's services.
    harness->app->core().profiles().set_profile("marked", {{"name", MARKUP}, {"access_token", "offline"}, {"refresh_token", "offline"}});
    harness->app->core().profiles().set_default_profile("marked");
    harness->app->profile_changed();
    // Every label of every page, with the names on the cards, rows and side bar.
    const std::vector<PageRequest> pages = {
        {PageId::Home, {}},     {PageId::Versions, {}},           {PageId::Modpacks, {}}, {PageId::Settings, {}},
        {PageId::Profiles, {}}, {PageId::VersionSettings, "tech"}, {PageId::Mods, "tech"},
    };
    for (const auto& request : pages) {
        SCOPED_TRACE(static_cast<int>(request.id));
        harness->window->show(request);
        test::pump(300);
        check_plain(window());
    }
    auto* profile = harness->window->navigation().findChild<ElidedLabel*>("sidebar_user_name");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->full_text(), Q_MARKUP);
}

TEST_F(PlainText, ErrorsNoticesQuestionsAndProgressShowAsText) {
    start();
    std::vector<QWidget*> shown;
    QObject::connect(&harness->window->alert(), &Alert::shown, [&](QWidget* widget) { shown.push_back(widget); });
    Alert& alert = harness->window->alert();
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"warning", [&] { alert.show_alert(MARKUP, true); }},
        {"notice", [&] { alert.show_alert(MARKUP, false); }},
        {"question", [&] { alert.show_confirm(MARKUP, MARKUP, [](bool) {}); }},
    };
    for (const auto& [what, raise] : cases) {
        SCOPED_TRACE(what);
        shown.clear();
        raise();
        ASSERT_TRUE(pump_until([&] { return !shown.empty(); }));
        const auto literal = check_plain(shown.front());
        ASSERT_FALSE(literal.empty());
        for (auto* label : literal) EXPECT_EQ(label->text(), Q_MARKUP);
    }
    harness->window->progressbar().show(MARKUP);
    test::pump();
    EXPECT_EQ(harness->window->progressbar().status_text(), Q_MARKUP);
    check_plain(window());
}

}  // namespace
}  // namespace quelt
