#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollBar>

#include "app_harness.h"
#include "base/crypto/digest.h"
#include "engine/catalogue/versions.h"
#include "engine/mods/metadata_cache.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_mirror.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/mods_manager_page.h"
#include "pages/mods/resource_packs_tab.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/text_field.h"
#include "ui/shell/alert_dialogs.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::pump_until;

class ModsPage : public ::testing::Test {
protected:
    test::TempDir world_dir;
    test::ModMirror world_mirror{world_dir / "world"};
    std::unique_ptr<test::AppHarness> harness;
    stdfs::path game = world_dir / "games" / "tech";

    void start(const std::string& client = "Fabric") {
        json catalogue = {{"Tech", {{"name", "Tech"},
                                    {"client", client},
                                    {"version", "1.20.1"},
                                    {"loader", client == "Fabric" ? "fabric-loader-0.14.21-1.20.1" : "1.20.1"},
                                    {"path", game.string()}}}};
        harness = std::make_unique<test::AppHarness>(json::object(), catalogue);
        harness->start();
        harness->window->show(PageRequest{PageId::Mods, harness->app->core().versions().all().at(0).version_id});
        test::pump();
    }
    ModsManagerPage& page() { return *qobject_cast<ModsManagerPage*>(harness->window->current_page()); }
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
    QWidget* card_of(const std::string& file) {
        for (auto* card : cards(page().installed_tab()->list(), "mod_card"))
            if (card->property("mod_file").toString().toStdString() == file) return card;
        return nullptr;
    }
    void click(QWidget* card, const char* button) {
        ASSERT_NE(card, nullptr);
        auto* found = card->findChild<QAbstractButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        found->click();
    }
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
        return pump_until([&] { return cards(page().installed_tab()->list(), "mod_card").size() == count && !page().installed_tab()->list()->building(); }, timeout_ms);
    }
    std::string sha1(const stdfs::path& file) { return crypto::sha1_file_hex(file.string()); }
};

TEST_F(ModsPage, ModsToggleUpdateRestoreAndGo) {
    put_jar("quelt-alpha-1.0.0.jar", "alpha.jar");
    put_jar("quelt_updatable-1.0.0.jar", "updatable.jar");
    start();
    ASSERT_TRUE(wait_listed(2));
    EXPECT_EQ(card_of("alpha.jar")->findChild<QLabel*>("mod_name")->text(), "Quelt Alpha");
    EXPECT_TRUE(stdfs::is_directory(game / "resourcepacks"));

    // The update check runs after the listing and offers the newer version.
    ASSERT_TRUE(pump_until([&] { return card_of("updatable.jar") && card_of("updatable.jar")->findChild<QAbstractButton*>("mod_update"); }, 8000));
    EXPECT_EQ(card_of("alpha.jar")->findChild<QAbstractButton*>("mod_update"), nullptr);
    const std::string old_hash = sha1(game / "mods" / "updatable.jar");
    click(card_of("updatable.jar"), "mod_update");
    answer_yes();
    const std::string new_hash = world_mirror.world.mod_jars.at("quelt_updatable-1.1.0.jar").sha1;
    ASSERT_TRUE(pump_until([&] { return sha1(game / "mods" / "updatable.jar") == new_hash; }, 8000));
    EXPECT_EQ(sha1(backup_file(game / "mods", "updatable.jar")), old_hash);

    // The backup brings the old file back.
    ASSERT_TRUE(pump_until([&] { return card_of("updatable.jar") && card_of("updatable.jar")->findChild<QAbstractButton*>("mod_restore"); }, 8000));
    click(card_of("updatable.jar"), "mod_restore");
    answer_yes();
    ASSERT_TRUE(pump_until([&] { return sha1(game / "mods" / "updatable.jar") == old_hash; }, 8000));

    click(card_of("alpha.jar"), "mod_toggle");
    ASSERT_TRUE(pump_until([&] { return stdfs::exists(game / "mods" / "alpha.jar.disabled"); }));
    // The list is rebuilt after the notice; a click on the card it replaces would act on the old name.
    ASSERT_TRUE(pump_until([&] {
        return harness->alerted("Quelt Alpha") && card_of("alpha.jar") &&
               !card_of("alpha.jar")->property("mod_enabled").toBool() && wait_listed(2);
    }));
    click(card_of("alpha.jar"), "mod_delete");
    answer_yes();
    ASSERT_TRUE(wait_listed(1));
    EXPECT_FALSE(stdfs::exists(game / "mods" / "alpha.jar.disabled"));
}

TEST_F(ModsPage, ResourcePacksEnableAndDisable) {
    test::write_text(world_dir / "games" / "tech" / "resourcepacks" / "Faithful" / "pack.mcmeta", "{}");
    test::write_text(world_dir / "games" / "tech" / "resourcepacks" / "Classic.zip", "zip");
    start();
    page().tabs()->button(2)->click();
    ResourcePacksTab* tab = page().packs_tab();
    ASSERT_TRUE(pump_until([&] { return cards(tab->list(), "pack_card").size() == 2 && !tab->list()->building(); }));
    auto pack_card = [&](const char* name) -> QWidget* {
        for (auto* card : cards(tab->list(), "pack_card"))
            if (card->property("pack_file").toString() == name) return card;
        return nullptr;
    };
    click(pack_card("Faithful"), "pack_toggle");
    ASSERT_TRUE(pump_until([&] { return stdfs::exists(game / "resourcepacks" / "Faithful.disabled"); }));
    ASSERT_TRUE(pump_until([&] { return tab->packs().size() == 2 && !tab->packs()[1].enabled && pack_card("Classic.zip"); }));
    click(pack_card("Classic.zip"), "pack_toggle");
    ASSERT_TRUE(pump_until([&] { return stdfs::exists(game / "resourcepacks" / "Classic.zip.disabled"); }));
    ASSERT_TRUE(pump_until([&] { return pack_card("Faithful") != nullptr; }));
    click(pack_card("Faithful"), "pack_toggle");
    ASSERT_TRUE(pump_until([&] { return !stdfs::exists(game / "resourcepacks" / "Faithful.disabled"); }));
}

TEST_F(ModsPage, PlainVersionsTakeNoMods) {
    start("Minecraft");
    EXPECT_FALSE(page().supported());
    EXPECT_EQ(page().installed_tab(), nullptr);
    EXPECT_NE(page().packs_tab(), nullptr);
}

TEST_F(ModsPage, AFolderOfHundredsOfModsListsWithoutHoldingTheWindow) {
    stdfs::create_directories(world_dir / "games" / "tech" / "mods");
    const std::string jar = mirror::make_zip({{"fabric.mod.json", R"({"id": "m", "name": "Many", "version": "1"})"}});
    for (int i = 0; i < 300; ++i) test::write_text(world_dir / "games" / "tech" / "mods" / ("m" + std::to_string(i) + ".jar"), jar);
    ModMetadataCache::shared().clear();
    start();
    // The event loop keeps turning while the list is read and drawn.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(5);
    ASSERT_TRUE(wait_listed(300, 60000)) << cards(page().installed_tab()->list(), "mod_card").size();
    std::cerr << "listed 300 mods in " << clock.elapsed() << " ms\n";
    // Built in one go, the whole listing would be one long stop; in slices no stop comes near it.
    EXPECT_LT(longest, std::max<qint64>(1500, clock.elapsed() / 3)) << "the window stood still for " << longest << " ms";
}

}  // namespace
}  // namespace quelt
