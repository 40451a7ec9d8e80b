/*
 * Drives the mods manager page of a real window over a temporary game folder and a test mod
 * mirror, and checks both what the rows show and what lies on disk. Tests that need jars or packs
 * lay them in the game folder first, then call start(), which builds the harness around a
 * one-version catalogue and opens the page on it. From there they click card actions, answer the
 * confirm dialog and wait with pump_until, because listing, the update check and file changes
 * finish while the event loop turns. The mirror's mod_jars table supplies both the jars put in
 * place and the hashes that updated files are compared with.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollBar>

#include "app_harness.h"
#include "card_list_driver.h"
#include "base/crypto/digest.h"
#include "engine/catalogue/versions.h"
#include "engine/mods/metadata_cache.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_mirror.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mod_cards.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/mods_manager_page.h"
#include "pages/mods/resource_packs_tab.h"
#include "ui/kit/card_list.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/text_field.h"
#include "ui/shell/alert_dialogs.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::pump_until;

// Members are built in the order they are declared, and the mirror and the game path are both
// derived from world_dir, so it has to stay first. Destruction runs the other way, so the harness
// is gone before the mirror and the folder it works on.
class ModsPage : public ::testing::Test {
protected:
    test::TempDir world_dir;
    test::ModMirror world_mirror{world_dir / "world"};
    // Null until start() runs; page(), mods_list(), row(), click() and answer_yes() all go through
    // it.
    std::unique_ptr<test::AppHarness> harness;
    stdfs::path game = world_dir / "games" / "tech";

    // The client also picks the loader: "Fabric" gives "fabric-loader-0.14.21-1.20.1", any other
    // value gives the bare "1.20.1". The catalogue's path points at the game folder, so files put
    // there before this call are found by the first listing.
    void start(const std::string& client = "Fabric") {
        json catalogue = {{"Tech", {{"name", "Tech"},
                                    {"client", client},
                                    {"version", "1.20.1"},
                                    {"loader", client == "Fabric" ? "fabric-loader-0.14.21-1.20.1" : "1.20.1"},
                                    {"path", game.string()}}}};
        harness = std::make_unique<test::AppHarness>(json{{"lang", "en_US"}}, catalogue);
        harness->start();
        // The request needs the id the core gave the version, so it is read back; entry 0 is the
        // only version in the catalogue.
        harness->window->show(PageRequest{PageId::Mods, harness->app->core().versions().all().at(0).version_id});
        test::pump();
    }
    // Needs start() first and the mods page still in front: for another page qobject_cast gives
    // null.
    ModsManagerPage& page() { return *qobject_cast<ModsManagerPage*>(harness->window->current_page()); }
    // Copies a jar of the mirror under a name of the test's choosing, so a later change of file
    // name shows that the file was replaced. An unknown served name or a target that already
    // exists throws.
    void put_jar(const std::string& served, const std::string& as) {
        stdfs::create_directories(game / "mods");
        stdfs::copy_file(world_mirror.world.mod_jars.at(served).file, game / "mods" / as);
    }
    std::vector<QWidget*> cards(ScrollColumn* list, const char* name) {
        std::vector<QWidget*> found;
        for (auto* item : list->items())
            if (item->objectName() == name) found.push_back(item);
        return found;
    }
    CardListView* mods_list() { return page().installed_tab()->list(); }
    // Null when no row has this file as its key, which is how tests see that a file is gone. They
    // look the row up again after each action instead of keeping the pointer, since the list is
    // read anew.
    const CardRow* row(const std::string& file) { return test::card_row(mods_list(), file); }
    // A failed ASSERT leaves only this helper, not the calling test; the file name in the message
    // tells which click it was.
    void click(const std::string& file, const QString& button) { ASSERT_TRUE(test::click_card(mods_list(), file, button)) << file; }
    // The dialog may open some turns of the event loop after the click, so it is waited for. Only
    // a visible one counts, because a dialog answered earlier may still be a child of the window.
    void answer_yes() {
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(pump_until([&] {
            for (auto* open : harness->window->findChildren<ConfirmDialog*>())
                if (open->isVisible()) dialog = open;
            return dialog != nullptr;
        }));
        dialog->findChild<QPushButton*>("confirm_yes")->click();
    }
    bool wait_listed(size_t count, int timeout_ms = 8000) {
        return pump_until([&] { return mods_list()->cards()->rows().size() == count; }, timeout_ms);
    }
    std::string sha1(const stdfs::path& file) { return crypto::sha1_file_hex(file.string()); }
};

// One chain in which each step starts from the state the last one left: update, restore, switch
// off, delete. Only updatable.jar has a newer version; alpha.jar shows that a mod without one gets
// no update button.
TEST_F(ModsPage, ModsToggleUpdateRestoreAndGo) {
    put_jar("quelt-alpha-1.0.0.jar", "alpha.jar");
    put_jar("quelt_updatable-1.0.0.jar", "updatable.jar");
    start();
    ASSERT_TRUE(wait_listed(2));
    EXPECT_EQ(row("alpha.jar")->title, "Quelt Alpha");
    // The test itself made only the mods folder, so these two come from starting the app and
    // opening the page.
    EXPECT_TRUE(stdfs::is_directory(game / "resourcepacks"));
    EXPECT_TRUE(stdfs::is_directory(game / "shaderpacks"));

    // The update check runs after the listing; the row tells the version the update brings.
    ASSERT_TRUE(pump_until([&] { return test::has_action(mods_list(), "updatable.jar", MOD_UPDATE); }, 8000));
    EXPECT_FALSE(test::has_action(mods_list(), "alpha.jar", MOD_UPDATE));
    EXPECT_EQ(test::mark_texts(mods_list(), "updatable.jar"), QStringList{"Update: 1.1.0"});
    EXPECT_EQ(row("updatable.jar")->actions[0].tooltip, "Update to 1.1.0");
    // Taken before the update replaces the file; the restored file must match it.
    const std::string old_hash = sha1(game / "mods" / "updatable.jar");
    click("updatable.jar", MOD_UPDATE);
    answer_yes();
    // The row then shows the file the mod now has, which is the new version's own.
    const std::string updated = "quelt_updatable-1.1.0.jar";
    ASSERT_TRUE(pump_until([&] { return row(updated) && row(updated)->version == "1.1.0"; }, 8000)) << test::card_keys(mods_list()).join(",").toStdString();
    EXPECT_EQ(sha1(game / "mods" / updated), world_mirror.world.mod_jars.at(updated).sha1);
    // Only the start of the detail is compared, since more text may follow the file name.
    EXPECT_EQ(row(updated)->detail.left(updated.size()).toStdString(), updated);
    EXPECT_FALSE(row("updatable.jar"));

    // The backup brings the old file back, under its old name.
    ASSERT_TRUE(pump_until([&] { return test::has_action(mods_list(), updated, MOD_RESTORE); }, 8000));
    click(updated, MOD_RESTORE);
    answer_yes();
    ASSERT_TRUE(pump_until([&] { return row("updatable.jar") != nullptr; }, 8000));
    EXPECT_EQ(sha1(game / "mods" / "updatable.jar"), old_hash);

    // A disabled mod is faded, marked "Off", and its button stays the power symbol.
    click("alpha.jar", MOD_TOGGLE);
    // Switching off renames the file on disk, while the row keeps "alpha.jar" as its key.
    ASSERT_TRUE(pump_until([&] { return stdfs::exists(game / "mods" / "alpha.jar.disabled"); }));
    ASSERT_TRUE(pump_until([&] { return harness->alerted("Quelt Alpha") && row("alpha.jar") && row("alpha.jar")->dimmed; }));
    EXPECT_EQ(test::mark_texts(mods_list(), "alpha.jar"), QStringList{"Off"});
    for (const auto& button : row("alpha.jar")->actions)
        if (button.id == MOD_TOGGLE) EXPECT_EQ(button.icon, "power_settings_new");
    EXPECT_FALSE(row("updatable.jar")->dimmed);
    // The mod is still off here, so the delete has to find the file under its ".disabled" name.
    click("alpha.jar", MOD_DELETE);
    answer_yes();
    ASSERT_TRUE(wait_listed(1));
    EXPECT_FALSE(stdfs::exists(game / "mods" / "alpha.jar.disabled"));
}

// Three mods have an update and one of them cannot be installed, so the counts go from 3 offered
// to 2 updated and 1 failed, and then to 1 still offered.
TEST_F(ModsPage, UpdateAllUpdatesEveryModItCanAndNamesTheOnesItCouldNot) {
    put_jar("quelt_updatable-1.0.0.jar", "updatable.jar");
    put_jar("quelt_tampered-1.0.0.jar", "tampered.jar");
    // A mod whose own id is its Modrinth slug.
    test::write_text(game / "mods" / "library.jar", mirror::fabric_mod_jar(world_mirror.world, "quelt-library", "Quelt Library", "1.0.0"));
    start();
    ASSERT_TRUE(wait_listed(3));
    QPushButton* update_all = page().installed_tab()->update_all_button();
    // The listing is done but the update check is not, so there is nothing to offer yet.
    EXPECT_TRUE(update_all->isHidden());
    ASSERT_TRUE(pump_until([&] { return !update_all->isHidden(); }, 8000));
    EXPECT_EQ(update_all->text(), "Update all (3)");
    const std::string tampered = test::read_text(game / "mods" / "tampered.jar");
    // -1 means the signal has not come, as 0 would be a valid count. One signal sets both values,
    // so waiting for the first is enough.
    int updated = -1, failed = -1;
    QObject::connect(page().installed_tab(), &InstalledModsTab::updated_all, [&](int u, int f) { updated = u, failed = f; });
    update_all->click();
    ASSERT_TRUE(pump_until([&] { return updated >= 0; }, 10000));
    EXPECT_EQ(updated, 2);
    EXPECT_EQ(failed, 1);
    // The summary waits its turn behind a notice already on screen.
    EXPECT_TRUE(pump_until([&] { return harness->alerted("2 updated, 1 failed."); }, 5000));
    EXPECT_TRUE(harness->alerted("Not updated: Quelt Tampered"));
    // The one that failed is whole; the others lie under their new files.
    EXPECT_EQ(test::read_text(game / "mods" / "tampered.jar"), tampered);
    for (const char* file : {"quelt_updatable-1.1.0.jar", "quelt-library-2.0.0.jar"})
        EXPECT_EQ(sha1(game / "mods" / file), world_mirror.world.mod_jars.at(file).sha1) << file;
    // The list is read again and the next check finds only the failed one.
    ASSERT_TRUE(pump_until([&] { return row("quelt-library-2.0.0.jar") && update_all->text() == "Update all (1)"; }, 8000))
        << update_all->text().toStdString();
}

TEST_F(ModsPage, ResourceAndShaderPacksAreListedToggledAndDeleted) {
    for (const char* folder : {"resourcepacks", "shaderpacks"}) {
        test::write_text(game / folder / "Faithful" / "pack.mcmeta", "{}");
        // 3000 / 1024 is 2.93, which the row shows as "2.9 KB". The bytes are no real archive; a
        // pack is listed without one.
        test::write_text(game / folder / "Classic.zip", std::string(3000, 'z'));
    }
    start();
    struct Case {
        int tab_index;
        PacksTab* tab;
        const char* folder;
        const char* list_name;
    };
    // The cases can be built only after start(), since they take the tabs from the open page.
    for (const Case& c : {Case{2, page().packs_tab(), "resourcepacks", "resource_packs_list"},
                          Case{3, page().shaders_tab(), "shaderpacks", "shader_packs_list"}}) {
        SCOPED_TRACE(c.folder);
        const auto dir = game / c.folder;
        page().tabs()->button(c.tab_index)->click();
        CardListView* list = c.tab->list();
        EXPECT_EQ(list->objectName(), c.list_name);
        ASSERT_TRUE(pump_until([&] { return list->cards()->rows().size() == 2; }));
        EXPECT_EQ(test::card_keys(list), (QStringList{"Classic.zip", "Faithful"}));
        EXPECT_EQ(test::card_row(list, "Classic.zip")->detail, QString::fromUtf8("📦 ZIP • 2.9 KB"));
        EXPECT_TRUE(test::card_row(list, "Faithful")->detail.startsWith(QString::fromUtf8("📁 Folder")));

        ASSERT_TRUE(test::click_card(list, "Faithful", PACK_TOGGLE));
        ASSERT_TRUE(pump_until([&] { return stdfs::exists(dir / "Faithful.disabled"); }));
        ASSERT_TRUE(pump_until([&] { return test::card_row(list, "Faithful") && test::card_row(list, "Faithful")->dimmed; }));
        EXPECT_EQ(test::mark_texts(list, "Faithful"), QStringList{"Off"});
        ASSERT_TRUE(test::click_card(list, "Classic.zip", PACK_TOGGLE));
        ASSERT_TRUE(pump_until([&] { return stdfs::exists(dir / "Classic.zip.disabled"); }));
        // Both packs are off at this point; the next click waits until the tab itself has read the
        // change.
        ASSERT_TRUE(pump_until([&] { return c.tab->packs().size() == 2 && !c.tab->packs()[0].enabled; }));
        ASSERT_TRUE(test::click_card(list, "Faithful", PACK_TOGGLE));
        ASSERT_TRUE(pump_until([&] { return !stdfs::exists(dir / "Faithful.disabled"); }));

        ASSERT_TRUE(pump_until([&] { return test::card_row(list, "Faithful") && !test::card_row(list, "Faithful")->dimmed; }));
        // Faithful was switched on again and Classic.zip was left off, so deletion is tried on an
        // enabled folder and on a disabled file.
        ASSERT_TRUE(test::click_card(list, "Faithful", PACK_DELETE));
        answer_yes();
        ASSERT_TRUE(pump_until([&] { return list->cards()->rows().size() == 1; }));
        EXPECT_FALSE(stdfs::exists(dir / "Faithful"));
        ASSERT_TRUE(test::click_card(list, "Classic.zip", PACK_DELETE));
        answer_yes();
        // An empty list says what to do instead.
        ASSERT_TRUE(pump_until([&] { return c.tab->panel()->showing_notice(); }));
        EXPECT_TRUE(stdfs::is_empty(dir));
    }
}

// The installed mods tab is not built at all for such a version, so mods_list() and the helpers on
// top of it cannot be used here.
TEST_F(ModsPage, PlainVersionsTakeNoMods) {
    start("Minecraft");
    EXPECT_FALSE(page().supported());
    EXPECT_EQ(page().installed_tab(), nullptr);
    EXPECT_NE(page().packs_tab(), nullptr);
}

TEST_F(ModsPage, AFolderOfHundredsOfModsListsWithoutHoldingTheWindow) {
    stdfs::create_directories(world_dir / "games" / "tech" / "mods");
    // All 300 files hold the same mod id, so the rows must be told apart by file name for the
    // count to reach 300.
    const std::string jar = mirror::make_zip({{"fabric.mod.json", R"({"id": "m", "name": "Many", "version": "1"})"}});
    for (int i = 0; i < 300; ++i) test::write_text(world_dir / "games" / "tech" / "mods" / ("m" + std::to_string(i) + ".jar"), jar);
    // The cache is shared by the whole process; emptied, it cannot shorten this run with what an
    // earlier test read.
    ModMetadataCache::shared().clear();
    start();
    // The event loop keeps turning while the list is read and drawn.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    // A beat is due every 5 ms, and one that comes late shows how long the event loop was held:
    // beats at 105 and 900 ms make a gap of 795.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(5);
    ASSERT_TRUE(wait_listed(300, 60000)) << mods_list()->cards()->rows().size();
    std::cerr << "listed 300 mods in " << clock.elapsed() << " ms\n";
    // The rows are painted, not built: only the reading (on a worker) takes time.
    EXPECT_LT(longest, std::max<qint64>(1500, clock.elapsed() / 3)) << "the window stood still for " << longest << " ms";
}

}  // namespace
}  // namespace quelt
