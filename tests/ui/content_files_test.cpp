/*
 * Drops files onto the tabs of the mods page and checks what ends up in the game folder, what is
 * refused and when the user is asked. Each test calls start() to open the page for a version "V",
 * then drop() sends the drag events, batch_done() waits for the frame's adder, and the folder and
 * alerts are examined. A name clash interrupts this path: the batch stays busy until the dialog is
 * answered or closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app_harness.h"
#include "engine/catalogue/versions.h"
#include "pages/mods/content_adder.h"
#include "pages/mods/content_clash_dialog.h"
#include "pages/mods/content_tab_frame.h"
#include "pages/mods/mod_tab_bar.h"
#include "pages/mods/mods_manager_page.h"
#include "pages/mods/resource_packs_tab.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::pump_until;

// `game` and `downloads` are built from `dir`, so it has to be declared first. It is also
// destroyed last, after the harness, so the application is gone before the folders it works on.
// The helpers that use the harness need start() to have run.
class ContentFiles : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<test::AppHarness> harness;
    stdfs::path game = dir / "games" / "v";
    stdfs::path downloads = dir / "downloads";

    void start(const std::string& client) {
        json catalogue = {{"V", {{"name", "V"}, {"client", client}, {"version", "1.20.1"}, {"path", game.string()}}}};
        // Only the Fabric client gets a loader; a plain "Minecraft" entry has none, and the page
        // then offers packs but no mods.
        if (client == "Fabric") catalogue["V"]["loader"] = "fabric-loader-0.14.21-1.20.1";
        harness = std::make_unique<test::AppHarness>(json{{"lang", "en_US"}}, catalogue);
        harness->start();
        harness->window->show(PageRequest{PageId::Mods, "V"});
        test::pump();
    }
    // Dereferences the cast unchecked, so it may only be called while the mods page is the current
    // one.
    ModsManagerPage& page() { return *qobject_cast<ModsManagerPage*>(harness->window->current_page()); }
    std::string trans(const std::string& key) { return harness->texts.trans(key); }

    // What the file browser sends when files are let go over the tab; answers whether the
    // drag was taken.
    bool drop(QWidget* target, const std::vector<stdfs::path>& files) {
        // Lives on the stack for the two events only, so the receiver has to take the paths out
        // before its drop handler returns.
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& file : files) urls.append(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt delivers a drop only where the drag was accepted on entry. sendEvent() bypasses that
        // rule, so it is kept by hand here.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    // Notices go up on the window's thread after the batch has ended.
    bool alerted(const std::string& text) {
        return pump_until([&] { return harness->alerted(text); });
    }
    bool batch_done(ContentTabFrame* frame) {
        // Relies on the adder being busy by the time drop() returns; otherwise this would succeed
        // before the batch had begun.
        return pump_until([&] { return !frame->adder()->busy(); }, 8000);
    }
    ContentClashDialog* clash_dialog() {
        ContentClashDialog* found = nullptr;
        pump_until([&] {
            // Only a visible dialog counts, since one that was just closed may still be a child of
            // the window. Gives null when none shows in time.
            for (auto* open : harness->window->findChildren<ContentClashDialog*>())
                if (open->isVisible()) found = open;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(ContentFiles, PlainVersionsManageTheirPacksRefusingWhatIsNoPack) {
    stdfs::create_directories(game);
    test::write_text(game / "resourcepacks" / "Faithful" / "pack.mcmeta", "{}");
    start("Minecraft");
    EXPECT_FALSE(page().supported());
    ASSERT_NE(page().tabs(), nullptr);
    EXPECT_EQ(page().installed_tab(), nullptr);
    EXPECT_EQ(page().browser_tab(), nullptr);
    EXPECT_EQ(page().frame(ContentKind::Mod), nullptr);
    ASSERT_NE(page().packs_tab(), nullptr);
    ASSERT_TRUE(pump_until([&] { return page().packs_tab()->packs().size() == 1; }));
    // Mods have no place here: no folder is made for them.
    EXPECT_FALSE(stdfs::exists(game / "mods"));

    ContentTabFrame* frame = page().frame(ContentKind::ResourcePack);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->add_button()->isVisible());
    EXPECT_TRUE(frame->open_button()->isVisible());
    test::write_text(downloads / "notes.zip", "plain text with a zip name");
    // pack.mcmeta sits one folder down inside this archive, not at its root, so it is refused for
    // a different reason than the text file.
    mirror::write_zip(downloads / "Nested.zip", {{"Nested/pack.mcmeta", "{}"}});
    ASSERT_TRUE(drop(frame->tab(), {downloads / "notes.zip", downloads / "Nested.zip"}));
    ASSERT_TRUE(batch_done(frame));
    EXPECT_TRUE(alerted("notes.zip was not added: " + trans("content_refused_not_archive")));
    EXPECT_TRUE(alerted("Nested.zip was not added: " + trans("content_refused_no_pack_mcmeta")));
    EXPECT_FALSE(stdfs::exists(game / "resourcepacks" / "notes.zip"));
    EXPECT_FALSE(stdfs::exists(game / "resourcepacks" / "Nested.zip"));

    // A pack folder is taken whole and listed.
    test::write_text(downloads / "Clear Glass" / "pack.mcmeta", "{}");
    test::write_text(downloads / "Clear Glass" / "assets" / "glass.png", "png");
    // Dropped on the frame this time instead of the tab inside it; both have to take files.
    ASSERT_TRUE(drop(frame, {downloads / "Clear Glass"}));
    ASSERT_TRUE(batch_done(frame));
    EXPECT_EQ(test::read_text(game / "resourcepacks" / "Clear Glass" / "assets" / "glass.png"), "png");
    // Faithful and Clear Glass make two; the refused archives must not be listed.
    ASSERT_TRUE(pump_until([&] { return page().packs_tab()->packs().size() == 2; }));
}

TEST_F(ContentFiles, DroppedJarsComeInAndATakenNameAsksFirst) {
    start("Fabric");
    ASSERT_TRUE(page().supported());
    ContentTabFrame* frame = page().frame(ContentKind::Mod);
    ASSERT_NE(frame, nullptr);
    mirror::write_zip(downloads / "sodium.jar", {{"fabric.mod.json", R"({"name": "Sodium"})"}});
    test::write_text(downloads / "readme.jar", "not a zip");
    // The bad file comes first, so this also shows that a refusal does not stop the rest of the
    // batch.
    ASSERT_TRUE(drop(frame->tab(), {downloads / "readme.jar", downloads / "sodium.jar"}));
    ASSERT_TRUE(batch_done(frame));
    EXPECT_TRUE(alerted("readme.jar was not added"));
    EXPECT_FALSE(stdfs::exists(game / "mods" / "readme.jar"));
    EXPECT_EQ(test::read_text(game / "mods" / "sodium.jar"), test::read_text(downloads / "sodium.jar"));
    EXPECT_TRUE(alerted("Added: sodium.jar."));

    // The same name again: a question closed unanswered (as a restart closes it) leaves the
    // folder as it was and ends the batch; Keep both adds a second copy.
    ASSERT_TRUE(drop(frame, {downloads / "sodium.jar"}));
    // drop() has already returned although the question is open, so the dialog must not block the
    // drop handler.
    ContentClashDialog* dialog = clash_dialog();
    ASSERT_NE(dialog, nullptr);
    // Closes the dialog without pressing any of its buttons.
    dialog->done(QDialog::Rejected);
    ASSERT_TRUE(batch_done(frame));
    EXPECT_FALSE(stdfs::exists(game / "mods" / "sodium (2).jar"));

    // The rejected attempt left nothing behind, so the same file meets the same clash again.
    ASSERT_TRUE(drop(frame, {downloads / "sodium.jar"}));
    dialog = clash_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("content_keep_both")->click();
    ASSERT_TRUE(batch_done(frame));
    // The copy takes the first name with a number, while the existing sodium.jar keeps its own.
    EXPECT_TRUE(stdfs::exists(game / "mods" / "sodium (2).jar"));
}

}  // namespace
}  // namespace quelt
