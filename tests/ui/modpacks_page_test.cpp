/*
 * Drives the modpack page and its two dialogs, for installing a listed pack and for importing an
 * exported one, against a local mirror filled with test packs. The fixture fills the mirror, start
 * launches the app, and only then can a page or dialog be opened through the shared harness.
 * Lists, dialogs and installs get their data asynchronously, so tests wait with pump_until for a
 * visible result and use a fixed pump to show that nothing more happens. Outcomes are read from
 * the list model, the dialog, the version catalogue, the files on disk and the alerts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app_harness.h"
#include "engine/catalogue/versions.h"
#include "engine/packs/pack_mirror.h"
#include "mod_world.h"
#include "pages/modpacks/curseforge_import_modal.h"
#include "pages/modpacks/modpack_install_modal.h"
#include "pages/modpacks/modpacks_page.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "pages/modpacks/modpack_card.h"
#include "ui/theme/theme.h"
#include "ui/kit/text_field.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::pump_until;

// GoogleTest builds a new fixture for each test, so no catalogue or mirror is carried over. The
// harness stays null until start, and the helpers for pages and dialogs dereference it.
class ModpacksPageTest : public ::testing::Test {
protected:
    // The order of these members matters: the mirror is built inside the folder, and destruction
    // runs backwards, so the app goes first, then the mirror, then the folder.
    test::TempDir world_dir;
    test::PackMirror world_mirror{world_dir / "world"};
    std::unique_ptr<test::AppHarness> harness;

    // Runs before the test body, so the packs are in place when the app starts.
    void SetUp() override { mirror::add_mod_world(world_mirror.pack); }
    // The tests here keep the empty default, which is why one installed pack later means a
    // catalogue of exactly one version.
    void start(const json& catalogue = json::object()) {
        harness = std::make_unique<test::AppHarness>(json::object(), catalogue);
        harness->start();
    }
    // Needs start first. The window owns the page, and show must have made it current by the time
    // it returns, or the cast yields null.
    ModpacksPage& open_page() {
        harness->window->show(PageRequest{PageId::Modpacks, {}});
        return *qobject_cast<ModpacksPage*>(harness->window->current_page());
    }
    // Lists only the rows loaded so far, in the order of the model.
    std::vector<std::string> titles(ModpacksPage& page) {
        std::vector<std::string> found;
        for (int row = 0; row < page.model()->rowCount(); ++row) found.push_back(page.model()->hit(row).title);
        return found;
    }
    // Gives -1 for a title that is missing or not loaded yet, so check the result before using it
    // as a row.
    int row_of(ModpacksPage& page, const std::string& title) {
        const auto found = titles(page);
        const auto at = std::find(found.begin(), found.end(), title);
        return at == found.end() ? -1 : static_cast<int>(at - found.begin());
    }
    // Opens the dialog and waits until its data has arrived. ASSERT cannot be used in a function
    // that returns a value, so a refused dialog is recorded as a failure and the null still
    // reaches the caller.
    ModpackInstallModal* open_modal(const std::string& slug) {
        auto* modal = ModpackInstallModal::open(*harness->app, slug, "", harness->window.get());
        EXPECT_NE(modal, nullptr);
        if (modal) {
            EXPECT_TRUE(pump_until([&] { return modal->loaded(); }, 8000));
        }
        return modal;
    }
};

TEST_F(ModpacksPageTest, PagesOnScrollAndSearchesAnew) {
    start();
    ModpacksPage& page = open_page();
    ASSERT_TRUE(pump_until([&] { return page.model()->rowCount() >= 56; }, 8000));
    // The player comes to search: the field has the keyboard.
    EXPECT_EQ(harness->window->focusWidget(), page.search_field()->line_edit());
    // The wait above accepts 56 or more; this pause gives an unwanted second page time to show
    // itself before the exact count.
    test::pump(100);
    EXPECT_EQ(page.model()->rowCount(), 56) << "the first page alone fills the view";
    // The player scrolls down from the top to the end of the list.
    auto* bar = page.view()->verticalScrollBar();
    // A scroll bar reports only real changes, so it goes to the top first to make the jump to the
    // end count.
    bar->setValue(0);
    test::pump(50);
    bar->setValue(bar->maximum());
    // The second page brings the remaining 5 of 61 packs. Being short does not end the paging.
    ASSERT_TRUE(pump_until([&] { return page.model()->rowCount() == 61; }, 8000));
    // Only an empty page ends the paging: asked for when the player reaches the end again.
    test::pump(100);
    // The new rows have raised the maximum, so this is a real move again.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(pump_until([&] { return !page.paging().has_more(); }, 8000));

    page.search_field()->set_value("Cozy");
    // The 8 matches replace the 61 rows of the old list; appended they would make 69.
    ASSERT_TRUE(pump_until([&] { return page.model()->rowCount() == 8; }, 8000));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    for (const auto& title : titles(page)) EXPECT_EQ(title.rfind("Cozy", 0), 0u) << title;
}

TEST_F(ModpacksPageTest, InstallsTheChosenPackVersionOnAWorker) {
    start();
    auto* modal = open_modal(world_mirror.pack.modrinth_pack_slug);
    ASSERT_NE(modal, nullptr);
    ASSERT_NE(modal->version_dropdown(), nullptr);
    EXPECT_EQ(modal->version_dropdown()->count(), 2);
    EXPECT_EQ(modal->version_dropdown()->itemText(0), "1.0.0 (1.20.1)");
    // The drop-down shows readable labels, while the dialog answers with the id of the version
    // behind the chosen row.
    modal->version_dropdown()->setCurrentIndex(1);
    EXPECT_EQ(modal->selected_version(), "QVER0000");

    // Without a name nothing starts.
    modal->name_field()->line_edit()->clear();
    modal->findChild<QPushButton*>("modpack_install")->click();
    // Gives a close or an install started by mistake the chance to show before the dialog is
    // checked.
    test::pump();
    EXPECT_TRUE(modal->isVisible());
    modal->name_field()->line_edit()->setText("Test Pack");
    modal->findChild<QPushButton*>("modpack_install")->click();
    // Both conditions are needed: the record can be in the catalogue while the install session is
    // still open.
    ASSERT_TRUE(pump_until([&] { return harness->app->core().versions().get_by_name("Test Pack").has_value() && !harness->app->core().is_install_session(); }, 60000));
    // The install ends with a word that names it.
    ASSERT_TRUE(pump_until([&] { return harness->alerted(harness->texts.trans("mrpack_import_success", {{"name", "Test Pack"}})); }));
    const auto record = *harness->app->core().versions().get_by_name("Test Pack");
    EXPECT_EQ(record.client, "Fabric");
    // The record keeps the id of the pack, not that of the version chosen above.
    EXPECT_EQ(record.id, world_mirror.pack.modrinth_pack_id);
    // A catalogue entry alone would not prove an install, so a mod file of the pack is looked for
    // on disk.
    EXPECT_TRUE(stdfs::exists(stdfs::path(*record.path) / "mods" / "quelt-alpha-1.0.0.jar"));

    // The same name again is refused and closes the dialog.
    modal = open_modal(world_mirror.pack.modrinth_pack_slug);
    EXPECT_EQ(modal->name_field()->value(), "Quelt Test Pack") << "no version holds that name";
    modal->name_field()->line_edit()->setText("Test Pack");
    modal->findChild<QPushButton*>("modpack_install")->click();
    ASSERT_TRUE(pump_until([&] { return !modal->isVisible(); }));
    // Still one version: the refused install added no second record.
    EXPECT_EQ(harness->app->core().versions().all().size(), 1u);
}

TEST_F(ModpacksPageTest, CardsShowWhatAPlayerJudgesAPackBy) {
    start();
    ModpacksPage& page = open_page();
    ASSERT_TRUE(pump_until([&] { return page.model()->rowCount() >= 56; }, 8000));
    // (title, game versions, loader) as the mirror publishes them: one version, several, and a
    // snapshot among releases, which a card leaves out.
    const struct {
        const char* title;
        const char* versions;
        const char* loader;
    } cases[] = {{"Quelt Test Pack", "1.20.1", "Fabric"},
                 {"Cozy Valley", "1.20.1, 1.19.2", "Forge"},
                 {"Cozy Odyssey", "1.20.1, 1.19.4, 1.19.2 +1", "Fabric"},
                 {"Cozy Kingdoms", "1.20.4, 1.20.2, 1.20.1", "NeoForge"}};
    // Up to three game versions are named, newest first, and the rest are counted: the "+1" of
    // Cozy Odyssey stands for a fourth, while Cozy Kingdoms has exactly three and gets no suffix.
    for (const auto& expected : cases) {
        const int row = row_of(page, expected.title);
        ASSERT_GE(row, 0) << expected.title;
        // This refers into the model, so the loop must not run the event loop, which could change
        // the rows underneath.
        const ModrinthHit& hit = page.model()->hit(row);
        EXPECT_NE(hit.description.find("modpack"), std::string::npos) << expected.title;
        EXPECT_GT(hit.downloads, 0) << expected.title;
        EXPECT_EQ(game_versions_summary(hit.game_versions), expected.versions);
        EXPECT_EQ(loaders_summary(hit.loaders), expected.loader);
    }
    // Cards paint, pictures and all, and a press on one opens its pack's dialog.
    ASSERT_TRUE(pump_until([&] { return page.model()->pictures()->kept() > 0; }, 8000));
    // grab paints the viewport into a picture, so the painting code runs even where no screen is
    // attached.
    EXPECT_FALSE(page.view()->viewport()->grab().isNull());
    // visualRect answers in coordinates of the viewport, which is why the events below go there
    // and not to the view.
    const QPoint at = page.view()->visualRect(page.model()->index(row_of(page, "Quelt Test Pack"))).center();
    // A click needs both events. On release the button is named as the cause but is no longer
    // among those held down.
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, page.view()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page.view()->viewport(), &event);
    }
    ModpackInstallModal* modal = nullptr;
    // The click returns no pointer, so the dialog is looked up by type below the window; the
    // assignment keeps it for the check that follows.
    ASSERT_TRUE(pump_until([&] { return (modal = harness->window->findChild<ModpackInstallModal*>()) && modal->loaded(); }, 8000));
    EXPECT_EQ(modal->name_field()->value(), "Quelt Test Pack");
}

TEST_F(ModpacksPageTest, TheDialogProposesTheTitleAndShowsTheChosenVersion) {
    start();
    auto* modal = open_modal(world_mirror.pack.modrinth_pack_slug);
    ASSERT_NE(modal, nullptr);
    ASSERT_NE(modal->name_field(), nullptr);
    EXPECT_EQ(modal->name_field()->value(), "Quelt Test Pack");
    // A proposed title does not count as typed.
    EXPECT_FALSE(modal->name_typed());
    const auto& texts = harness->texts;
    EXPECT_EQ(modal->version_facts(), (QStringList{QString::fromStdString(texts.trans("pack_game_versions") + ": 1.20.1"),
                                                   QString::fromStdString(texts.trans("pack_loader") + ": Fabric"),
                                                   QString::fromStdString(texts.trans("pack_published") + ": 2024-06-01")}));
    modal->version_dropdown()->setCurrentIndex(1);
    // value gives an empty string when the entry is missing, so a short list fails the check
    // instead of stopping the program.
    EXPECT_TRUE(modal->version_facts().value(2).endsWith("2024-05-01"));
    EXPECT_TRUE(modal->findChild<QLabel*>("pack_fact_date")->text().endsWith("2024-05-01"));

    // The field and the drop-down share their edges and the kit's one control height.
    QWidget* edit = modal->name_field()->line_edit();
    QWidget* box = modal->version_dropdown();
    // The two controls may have different parents, so their positions are compared in coordinates
    // of the dialog.
    EXPECT_EQ(edit->mapTo(modal, QPoint()).x(), box->mapTo(modal, QPoint()).x());
    EXPECT_EQ(edit->width(), box->width());
    EXPECT_EQ(box->height(), static_cast<int>(Theme::number("control_height")));
    EXPECT_EQ(edit->height(), box->height());

    // Once the player types, the name is theirs.
    auto* line = modal->name_field()->line_edit();
    // With the proposal selected, the first letter typed replaces it.
    line->selectAll();
    for (const QChar c : QStringLiteral("My Pack")) {
        // Key events take the path of real typing. setText would not emit textEdited, the signal
        // by which Qt tells a user's edit from one made by the program.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(line, &key);
    }
    EXPECT_TRUE(modal->name_typed());
    // Changing the version must not bring the proposed title back over a typed name.
    modal->version_dropdown()->setCurrentIndex(0);
    EXPECT_EQ(modal->name_field()->value(), "My Pack");
    modal->close();

    // A title that names a version already gets a name of its own.
    harness->app->core().versions().add(Version("quelt_test_pack", {{"name", "Quelt Test Pack"}, {"client", "Fabric"}, {"version", "1.20.1"}}));
    modal = open_modal(world_mirror.pack.modrinth_pack_slug);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->name_field()->value(), "Quelt Test Pack 2");
}

TEST_F(ModpacksPageTest, AnUnknownPackOffersNothing) {
    start();
    auto* modal = open_modal("no-such-pack");
    ASSERT_NE(modal, nullptr);
    // The dialog opens and finishes loading even for an unknown pack, but without a name field, so
    // code using the field has to allow for null.
    EXPECT_EQ(modal->name_field(), nullptr);
    // The install button is there all the same; pressing it gives a warning and leaves the dialog
    // open.
    modal->findChild<QPushButton*>("modpack_install")->click();
    test::pump();
    EXPECT_TRUE(modal->isVisible());
    EXPECT_TRUE(harness->alerted(harness->texts.trans("fill_all_fields")));
}

TEST_F(ModpacksPageTest, CurseForgeExportImportsOnce) {
    start();
    auto* modal = CurseForgeImportModal::open(*harness->app, harness->window.get());
    ASSERT_NE(modal, nullptr);
    const QString notes = QString::fromStdString((world_dir / "notes.json").string());
    const QString zip = QString::fromStdString(world_mirror.pack.curseforge_zip.string());
    // A file that is no export is refused at once.
    test::write_text(world_dir / "notes.json", "not json");
    // Keeps the answers in order, so one comparison checks both how many came and what they said.
    std::vector<bool> checks;
    QObject::connect(modal, &CurseForgeImportModal::file_checked, [&](bool ok) { checks.push_back(ok); });
    modal->choose_file(notes);
    // The first answer must be in before the list is cleared, or it could arrive later and be
    // taken for one of the next two.
    ASSERT_TRUE(pump_until([&] { return checks == std::vector<bool>{false}; }));
    // A wrong file, then at once the right one: only the right one is answered, without a
    // warning about the file no longer chosen.
    checks.clear();
    const std::string invalid = harness->app->trans("curseforge_manifest_invalid", {{"error", ""}});
    auto invalid_warnings = [&] {
        return std::count_if(harness->alerts.begin(), harness->alerts.end(),
                             [&](const std::string& shown) { return shown.find(invalid) != std::string::npos; });
    };
    // With the first warning counted here, a total that is still 1 further down proves that the
    // second wrong file added none.
    ASSERT_TRUE(pump_until([&] { return invalid_warnings() == 1; }));
    modal->choose_file(notes);
    // No events run between the two choices, so the first cannot be answered in this thread before
    // the second replaces it.
    modal->choose_file(zip);
    ASSERT_TRUE(pump_until([&] { return !checks.empty(); }));
    // A missing answer cannot be waited for, so a late one gets 300 ms to turn up.
    test::pump(300);
    EXPECT_EQ(checks, std::vector<bool>{true});
    EXPECT_EQ(invalid_warnings(), 1);
    EXPECT_EQ(modal->name_field()->value(), "Quelt CurseForge Pack 1.0.0");
    EXPECT_EQ(modal->source_kind(), "zip");

    // A second press before the dialog closes starts no second import.
    modal->import_pack();
    modal->import_pack();
    const std::string name = "Quelt CurseForge Pack 1.0.0";
    // As with the other dialog, the record alone is not enough: the session must have closed too.
    ASSERT_TRUE(pump_until([&] { return harness->app->core().versions().get_by_name(name).has_value() && !harness->app->core().is_install_session(); }, 90000));
    const auto record = *harness->app->core().versions().get_by_name(name);
    EXPECT_EQ(record.client, "Forge");
    EXPECT_TRUE(stdfs::exists(stdfs::path(*record.path) / "mods" / "quelt-gamma-1.0.0.jar"));
    ASSERT_TRUE(pump_until([&] { return harness->window->current_page()->objectName() != "page_home"; }));
    // Leaves time for a second import to finish or fail, so that the count of exactly one success
    // means something.
    test::pump(1000);
    const std::string success = harness->app->trans("curseforge_import_success", {{"name", name}});
    EXPECT_EQ(std::count_if(harness->alerts.begin(), harness->alerts.end(),
                            [&](const std::string& shown) { return shown.find(success) != std::string::npos; }),
              1);
    const std::string failed = harness->app->trans("curseforge_import_error", {{"error", ""}});
    EXPECT_FALSE(harness->alerted(failed));
    // The second press is dropped silently: it gives neither an import error nor a warning about a
    // running installation.
    EXPECT_FALSE(harness->alerted(harness->app->trans("installation_already_running")));
}

TEST_F(ModpacksPageTest, DialogsRefuseDuringAnInstallation) {
    start();
    // Opens the session by hand, so the dialogs see a running installation although no worker
    // exists.
    harness->app->core().open_install_session();
    EXPECT_EQ(CurseForgeImportModal::open(*harness->app, harness->window.get()), nullptr);
    // The refusal does not depend on the pack, so any name will do here.
    EXPECT_EQ(ModpackInstallModal::open(*harness->app, "x", "", harness->window.get()), nullptr);
    harness->app->core().close_install_session();
    ASSERT_TRUE(pump_until([&] { return harness->alerted(harness->texts.trans("installation_already_running")); }));
}

}  // namespace
}  // namespace quelt
