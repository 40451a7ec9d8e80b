/*
 * Drives the mod browser tab in a running app window against a local mirror of mods: one test
 * searches and pages through the results, the other installs a mod and checks which rows are
 * marked. Both begin with open(), which builds the harness around one Fabric 1.20.1 version and
 * switches its mods page to the browser tab. Rows are then looked up by project id in the tab's
 * model, and an install starts from mouse events sent to the painted button. Results arrive
 * through the event loop, so a check that depends on them first waits in pump_until.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include "../app_harness.h"
#include "engine/catalogue/versions.h"
#include "engine/mods/mod_mirror.h"
#include "mod_world.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mod_result_card.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/mods_manager_page.h"
#include "ui/kit/text_field.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::pump_until;

// The point is in the target's own coordinates. The release names the left button as the cause but
// lists no button as held, since it is already up by then.
void click_at(QWidget* target, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Member order matters: the mirror lives inside world_dir, so the folder is made first and removed
// last, and the harness, declared after both, is torn down before the mirror goes.
class ModBrowser : public ::testing::Test {
protected:
    test::TempDir world_dir;
    test::ModMirror world_mirror{world_dir / "world"};
    std::unique_ptr<test::AppHarness> harness;
    stdfs::path game = world_dir / "games" / "tech";

    ModBrowserTab* open() {
        const json catalogue = {{"Tech", {{"name", "Tech"}, {"client", "Fabric"}, {"version", "1.20.1"},
                                          {"loader", "fabric-loader-0.14.21-1.20.1"}, {"path", game.string()}}}};
        harness = std::make_unique<test::AppHarness>(json::object(), catalogue);
        harness->start();
        harness->window->show(PageRequest{PageId::Mods, harness->app->core().versions().all().at(0).version_id});
        test::pump();
        auto* page = qobject_cast<ModsManagerPage*>(harness->window->current_page());
        page->tabs()->button(1)->click();
        return page->browser_tab();
    }
    // Gives -1 when the project is not among the rows loaded so far. Look the row up again after
    // each search or page load, since a row number belongs to the list as it stood.
    static int row_of(ModBrowserTab* browser, const char* project_id) {
        for (int row = 0; row < browser->model()->rowCount(); ++row)
            if (browser->model()->hit(row).project_id == project_id) return row;
        return -1;
    }
    // A project that is not listed counts as not installed, so true means both that the row is
    // there and that it is marked.
    static bool installed(ModBrowserTab* browser, const char* project_id) {
        const int row = row_of(browser, project_id);
        return row >= 0 && browser->model()->installed(row);
    }
    // Presses the install button painted in the row, as the player does.
    static void press_install(ModBrowserTab* browser, int row) {
        // The button is painted by the delegate and is no widget, so its place has to be worked
        // out from the row's rectangle. That rectangle is in viewport coordinates and follows the
        // scrolling, hence the scroll and the short pump before it is read.
        const QModelIndex index = browser->model()->index(row);
        browser->results()->scrollTo(index);
        test::pump(20);
        click_at(browser->results()->viewport(), browser->delegate()->button_rect(browser->results()->visualRect(index)).center());
    }
};

TEST_F(ModBrowser, SearchesWithTheVersionsFacetsAndPagesOnScroll) {
    ModBrowserTab* browser = open();
    EXPECT_TRUE(browser->findChild<QLabel*>("mods_filter_line")->text().contains("Fabric"));
    ASSERT_TRUE(pump_until([&] { return browser->model()->rowCount() == 20; }, 8000));
    // The rows on show fetch their pictures; rows never painted fetch none.
    ASSERT_TRUE(pump_until([&] { return browser->model()->pictures()->kept() > 0; }, 8000));
    EXPECT_LT(browser->model()->pictures()->kept(), 20u);
    // Scrolling to the end loads the next page; the short third page ends the paging.
    for (int expected : {40, 52}) {
        // Gives the list time to lay out the rows just added. Until the scroll bar's maximum
        // grows, setting it to the maximum again would change nothing and send no signal.
        test::pump(50);
        browser->results()->verticalScrollBar()->setValue(browser->results()->verticalScrollBar()->maximum());
        ASSERT_TRUE(pump_until([&] { return browser->model()->rowCount() == expected; }, 8000)) << expected;
    }
    // The pages bring 20, 20 and 12 rows, which makes the 52.
    EXPECT_FALSE(browser->paging().has_more());
    // Checked only now that all pages are loaded, so the absence holds for the whole result and
    // not just for the first 20 rows.
    EXPECT_LT(row_of(browser, "QFORGE01"), 0) << "a Forge mod in a Fabric version's results";
    EXPECT_LT(row_of(browser, "QOLDMOD1"), 0) << "a mod of another game version in the results";
    EXPECT_FALSE(browser->results()->viewport()->grab().isNull());

    browser->search_field()->set_value("no such mod anywhere");
    browser->search();
    ASSERT_TRUE(pump_until([&] { return !browser->notice().isEmpty(); }, 8000));
    EXPECT_EQ(browser->notice().toStdString(), harness->texts.trans("no_mods_found"));
    EXPECT_EQ(browser->model()->rowCount(), 0);
}

TEST_F(ModBrowser, AnInstallMarksTheModAndWhatItBroughtAtOnce) {
    ModBrowserTab* browser = open();
    browser->search_field()->set_value("quelt");
    browser->search();
    ASSERT_TRUE(pump_until([&] { return row_of(browser, mirror::ModWorldIds::ADDON) >= 0; }, 8000));
    for (const char* id : {mirror::ModWorldIds::ADDON, mirror::ModWorldIds::LIBRARY, mirror::ModWorldIds::CORE})
        ASSERT_FALSE(installed(browser, id)) << id;

    // Empty means that no install has ended yet, which keeps a failed install (false) apart from
    // one still running.
    std::optional<bool> finished;
    QObject::connect(browser, &ModBrowserTab::install_finished, [&](bool ok) { finished = ok; });
    press_install(browser, row_of(browser, mirror::ModWorldIds::ADDON));
    ASSERT_TRUE(pump_until([&] { return finished.has_value(); }, 15000));
    ASSERT_TRUE(*finished);
    // When the install ends, before the installed list is read again: the addon and the two
    // mods it required say "Installed"; a mod it did not bring does not.
    for (const char* id : {mirror::ModWorldIds::ADDON, mirror::ModWorldIds::LIBRARY, mirror::ModWorldIds::CORE})
        EXPECT_TRUE(installed(browser, id)) << id;
    EXPECT_FALSE(installed(browser, "QUPDATE1"));
    for (const char* file : {"quelt-addon-1.0.0.jar", "quelt-library-2.0.0.jar", "quelt-core-2.0.0.jar"})
        EXPECT_TRUE(stdfs::exists(game / "mods" / file)) << file;
    EXPECT_TRUE(pump_until([&] { return harness->alerted("Quelt Library"); }));

    // The marks hold when the player comes back to the tab after the installed list was read
    // again, and a press on an installed row starts nothing.
    auto* page = qobject_cast<ModsManagerPage*>(harness->window->current_page());
    page->tabs()->button(0)->click();
    test::pump(500);
    page->tabs()->button(1)->click();
    test::pump(50);
    EXPECT_TRUE(installed(browser, mirror::ModWorldIds::CORE));
    // Emptied so that a value seen below can only come from the second press.
    finished.reset();
    press_install(browser, row_of(browser, mirror::ModWorldIds::CORE));
    test::pump(300);
    EXPECT_FALSE(finished.has_value());
}

}  // namespace
}  // namespace quelt
