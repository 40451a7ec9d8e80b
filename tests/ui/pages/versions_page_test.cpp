/*
 * Plays through the versions page in a real window: its rows and their actions, and the dialogs
 * that install, copy and delete versions. A test clicks a button, pumps the event loop until an
 * alert, a dialog or a new page appears, and then compares the core's records and the game folders
 * on disk with what the page shows. Successful installs and copies show the page anew, so a
 * pointer to the old one serves only to tell them apart. Tests that install point the harness at
 * the shared mirror after starting it, while the one that needs a failed start sets dead endpoints
 * before.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "engine/catalogue/versions.h"
#include "engine/install/loader_versions.h"
#include "engine/session/app_core.h"
#include "mirror_fixture.h"
#include "pages/version_settings/version_settings_page.h"
#include "pages/versions/version_copy_modal.h"
#include "pages/versions/version_install_modal.h"
#include "pages/versions/version_row.h"
#include "pages/versions/versions_page.h"
#include "versions_page_driver.h"
#include "ui/kit/switch_action.h"
#include "ui/kit/text_field.h"
#include "ui/shell/alert_dialogs.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
using test::SharedMirror;
using test::click;
using test::open_dialog;
using test::open_versions;
using test::row_action;
namespace stdfs = std::filesystem;

// Finds the labels by their object name. The names come in the order the labels sit in the widget
// tree, so the list can be compared with the expected order of rows.
std::vector<std::string> row_names(VersionsPage* page) {
    std::vector<std::string> names;
    for (auto* label : page->findChildren<QLabel*>("version_name")) names.push_back(label->text().toStdString());
    return names;
}

// Two different cases: a plain game without a path, whose folder goes by its key, and a Fabric
// version with an explicit path. The rows are expected in this order, which is not the
// alphabetical one.
const json CATALOGUE = {
    {"survival", {{"name", "Survival"}, {"client", "Minecraft"}, {"version", "1.20.1"}, {"loader", "1.20.1"}}},
    {"modded",
     {{"name", "Modded"}, {"client", "Fabric"}, {"version", "1.20.1"}, {"loader", "fabric-loader-0.15.11-1.20.1"},
      {"path", "games/modded"}, {"options", {{"jvmArguments", {"-Xmx2048M", "-Xms512m", "-XX:+UseG1GC"}}}}}},
};

TEST(VersionsPage, ListsEveryRecordWithItsSixActionsAndLeadsToTheirPages) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    auto* page = open_versions(harness);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"Survival", "Modded"}));
    for (const char* action : {"action_play", "action_copy", "action_mods", "action_folder", "action_edit", "action_delete"})
        EXPECT_NE(row_action(page, "modded", action), nullptr) << action;

    // The page is read straight after the click, without pumping, so these actions have to change
    // pages at once.
    row_action(page, "modded", "action_edit")->click();
    auto* settings = qobject_cast<VersionSettingsPage*>(harness.window->current_page());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->version()->version_id, "modded");

    // Opened again before each action, since the one before it has left the page.
    page = open_versions(harness);
    row_action(page, "modded", "action_mods")->click();
    EXPECT_EQ(harness.window->navigation().selected_index(), 1);
    // The cast gives null for any other page, which proves that the list was really left and not
    // just another tab marked.
    EXPECT_EQ(qobject_cast<VersionsPage*>(harness.window->current_page()), nullptr);
    page = open_versions(harness);
    click(page, "open_modpacks");
    EXPECT_EQ(harness.window->navigation().selected_index(), 2);
}

TEST(VersionsPage, DeleteAsksFirstAndNoKeepsEverything) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    // Gives the version a folder, so that its removal after the "yes" can be seen.
    test::write_text(harness.base.path() / "minecraft" / "games" / "modded" / "options.txt", "keys");
    auto* page = open_versions(harness);

    row_action(page, "modded", "action_delete")->click();
    ConfirmDialog* confirm = open_dialog<ConfirmDialog>(harness);
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirm_no");
    // Runs the event loop for 100 ms, so a deletion begun in spite of the "no" would show before
    // the record is looked up.
    pump_until([&] { return false; }, 100);
    EXPECT_TRUE(harness.app->core().versions().get("modded"));

    row_action(page, "modded", "action_delete")->click();
    confirm = open_dialog<ConfirmDialog>(harness);
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirm_yes");
    // The same page is asked throughout: a deletion takes the row out of the list in place.
    ASSERT_TRUE(pump_until([&] { return row_names(page).size() == 1; })) << ::testing::PrintToString(row_names(page));
    EXPECT_FALSE(harness.app->core().versions().get("modded"));
    EXPECT_FALSE(stdfs::exists(harness.base.path() / "minecraft" / "games" / "modded"));
    EXPECT_TRUE(harness.alerted("Version deleted."));
}

// Play once had no busy state: every click started the same check, repair or launch again, and
// Copy and Delete stayed usable while it ran.
TEST(VersionsPage, PlayStartsOnceAndTheRowWaitsMeanwhile) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    // The game's files are nowhere to be had: the start fails, after checking, with one warning.
    Endpoints offline = endpoints();
    // Port 9 of the local machine, where nothing is expected to answer, so the requests fail
    // without leaving the computer.
    offline.version_manifest = "http://127.0.0.1:9/mc/game/version_manifest_v2.json";
    offline.fabric_meta = "http://127.0.0.1:9/fabric";
    // Set before the start, so nothing gets to use the usual addresses first.
    set_endpoints(offline);
    harness.start();
    harness.choose_offline_profile();
    auto* page = open_versions(harness);
    auto* play = row_action(page, "modded", "action_play");
    ASSERT_NE(play, nullptr);
    play->click();
    // No pumping between the click and this check: the row must be locked within the click itself,
    // or a quick second click could slip through.
    for (const char* action : {"action_play", "action_copy", "action_mods", "action_edit", "action_delete"})
        EXPECT_FALSE(row_action(page, "modded", action)->isEnabled()) << action;
    // Opening the folder changes nothing and stays allowed, and the lock covers only the row that
    // is starting.
    EXPECT_TRUE(row_action(page, "modded", "action_folder")->isEnabled());
    EXPECT_TRUE(row_action(page, "survival", "action_play")->isEnabled());
    // Qt ignores click() on a disabled button, so these two must not add a start. The single alert
    // counted at the end confirms it.
    play->click();
    play->click();

    // The failed start ends with its warning; the row then comes back.
    ASSERT_TRUE(pump_until(
        [&] {
            // The page and the button are looked up on every try, because the row may have been
            // built anew since the click.
            auto* shown = qobject_cast<VersionsPage*>(harness.window->current_page());
            auto* again = shown ? row_action(shown, "modded", "action_delete") : nullptr;
            return !harness.alerts.empty() && again && again->isEnabled();
        },
        20000));
    // A second start would bring its warning a little later; the extra 200 ms lets it arrive
    // before the alerts are counted.
    pump_until([&] { return false; }, 200);
    EXPECT_EQ(harness.alerts.size(), 1u);
}

// A row is as high as its picture and padding, however many rows share the list: the list
// does not stretch its rows to fill the page.
TEST(VersionsPage, RowsStayCompactWithOneVersionOrThree) {
    // The picture, padding above and below, and 2 pixels to spare. With a picture of 48 and a
    // padding of 12, for example, a row could be at most 74 high.
    const int compact = static_cast<int>(Theme::number("version_image_size_compact") + 2 * Theme::number("padding_md")) + 2;
    for (std::size_t count : {1u, 3u}) {
        SCOPED_TRACE(count);
        // Each round gets its own catalogue: one entry is just the first record, three are both
        // records and an extra one without a loader.
        json catalogue = json::object();
        for (const auto& [key, record] : CATALOGUE.items())
            if (catalogue.size() < count) catalogue[key] = record;
        if (count == 3) catalogue["old"] = {{"name", "Old"}, {"client", "Minecraft"}, {"version", "1.12.2"}};
        AppHarness harness(json{{"lang", "en_US"}}, catalogue);
        harness.start();
        auto* page = open_versions(harness);
        // Heights are final only after the layout has run.
        test::pump(50);
        const auto rows = page->findChildren<VersionRow*>();
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(count));
        for (auto* row : rows) {
            // Both checks are needed: the limit catches rows stretched together, the comparison
            // catches one row taking the spare room alone.
            EXPECT_LE(row->height(), compact);
            EXPECT_EQ(row->height(), rows.front()->height());
        }
    }
}

// The record is there but its folder was never made. The alert has to name the folder, hence the
// search for the key.
TEST(VersionsPage, OpeningAFolderThatDoesNotExistSaysSo) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    auto* page = open_versions(harness);
    row_action(page, "survival", "action_folder")->click();
    ASSERT_TRUE(pump_until([&] { return harness.alerted("survival"); }));
    // Said in the window's language, English here.
    EXPECT_TRUE(harness.alerted("does not exist"));
    // The same message in Ukrainian must not appear, which would mean that the language setting
    // was passed over.
    EXPECT_FALSE(harness.alerted("не існує"));
}

TEST(VersionsPage, TheDialogsAreRefusedWhileAnInstallationRuns) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    SharedMirror::point(harness);
    auto* page = open_versions(harness);
    // The session is opened by hand, so the launcher counts as busy without a real download whose
    // length the test would depend on.
    harness.app->core().open_install_session();
    click(page, "add_version");
    row_action(page, "modded", "action_copy")->click();
    pump_until([&] { return false; }, 100);
    // Closed before the checks, so the core is not left busy when the harness is taken down.
    harness.app->core().close_install_session();
    // Hidden dialogs would be found as well, so an empty list means that none is left in the
    // window at all.
    EXPECT_TRUE(harness.window->findChildren<VersionInstallModal*>().empty());
    EXPECT_TRUE(harness.window->findChildren<VersionCopyModal*>().empty());
    EXPECT_TRUE(harness.alerted("Another installation is already running"));
}

TEST(VersionsPage, CopyTakesTheFolderAlongAndRefusesAFolderThatIsTaken) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    const auto game_dir = harness.base.path() / "minecraft";
    // A file deep inside a world, to show that the copy takes subfolders along.
    test::write_text(game_dir / "games" / "modded" / "saves" / "World" / "level.dat", "world");
    auto* page = open_versions(harness);

    row_action(page, "modded", "action_copy")->click();
    auto* modal = open_dialog<VersionCopyModal>(harness);
    ASSERT_NE(modal, nullptr);
    // The suggestion is the source's name with a suffix, so it does not collide with the source.
    EXPECT_EQ(modal->version_name()->value().toStdString(), "Modded (Copy)");
    EXPECT_EQ(modal->type_select(), nullptr);  // only a pack's copy chooses what it becomes
    modal->version_name()->set_value("survival");  // another spelling of a taken folder
    click(modal, "modal_confirm");
    // Checked without pumping: a refused name must leave the dialog open for the next try.
    EXPECT_TRUE(modal->isVisible());
    // No version has this name, but the minecraft folder already has a use for a folder called so,
    // where the launch versions are kept.
    modal->version_name()->set_value("versions");
    click(modal, "modal_confirm");
    EXPECT_TRUE(modal->isVisible());
    // By now both refusals have been made, so this waits for the later one and then looks for the
    // earlier one.
    ASSERT_TRUE(pump_until([&] { return harness.alerted("cannot be used"); }));
    EXPECT_TRUE(harness.alerted("which the version \"Survival\" already uses"));

    modal->version_name()->set_value("Modded Two");
    click(modal, "modal_confirm");
    ASSERT_TRUE(pump_until([&] {
        auto* shown = qobject_cast<VersionsPage*>(harness.window->current_page());
        return shown && shown != page && row_names(shown).size() == 3;
    }, 10000));
    // The id comes from the name: "Modded Two" in lower case with the space as an underscore gives
    // modded_two, which is the folder's name too.
    auto copy = harness.app->core().versions().get("modded_two");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->client, "Fabric");
    EXPECT_EQ(copy->loader, "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(test::read_text(game_dir / "games" / "modded_two" / "saves" / "World" / "level.dat"), "world");
    EXPECT_TRUE(harness.alerted("Version Modded Two created."));
}

// Fills the install dialog and confirms; waits for the record and the page shown anew.
void install_through_dialog(AppHarness& harness, const std::string& name, const std::string& kind,
                            const std::string& version, const std::string& loader_version = "") {
    // The asserts used here need a function without a result. A fatal one leaves only this helper
    // and not the calling test, so callers have to check the record themselves.
    auto* page = open_versions(harness);
    click(page, "add_version");
    auto* modal = open_dialog<VersionInstallModal>(harness);
    ASSERT_NE(modal, nullptr);
    modal->version_name()->set_value(QString::fromStdString(name));
    // findData gives -1 for an unknown kind, and setting that index would clear the choice, so it
    // is ruled out first.
    const int kind_index = modal->type_select()->findData(QString::fromStdString(kind));
    ASSERT_GE(kind_index, 0) << kind;
    modal->type_select()->setCurrentIndex(kind_index);
    // The versions depend on the kind and may come from the mirror, so the list can be empty for a
    // while.
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->count() > 0; }, 10000)) << kind;
    // An empty version keeps whatever the dialog chose by itself; the same goes for the loader
    // version below.
    if (!version.empty()) {
        const int version_index = modal->version_select()->findData(QString::fromStdString(version));
        ASSERT_GE(version_index, 0) << kind << " " << version;
        modal->version_select()->setCurrentIndex(version_index);
    }
    // Asks whether the field is hidden within the dialog, whatever the state of the window around
    // it. A kind without loader versions has nothing to wait for.
    if (modal->loader_version_select()->isVisibleTo(modal)) {
        ASSERT_TRUE(pump_until([&] { return modal->loader_version_select()->count() > 0; }, 10000)) << kind;
        if (!loader_version.empty())
            modal->loader_version_select()->setCurrentIndex(
                modal->loader_version_select()->findData(QString::fromStdString(loader_version)));
    }
    click(modal, "modal_confirm");
    // Both signs of success are needed: a fresh page and the record. The limit is long because
    // this is a full installation.
    ASSERT_TRUE(pump_until([&] {
        auto* shown = qobject_cast<VersionsPage*>(harness.window->current_page());
        return shown && shown != page && harness.app->core().versions().get_by_name(name);
    }, 240000)) << kind;
    EXPECT_FALSE(harness.app->core().is_install_session());
}

// All the kinds go into one launcher one after another, so each installation also has to cope with
// what the earlier ones left on disk.
TEST(VersionsPage, InstallsEachKindFromTheMirror) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    SharedMirror::point(harness);
    const auto& world = SharedMirror::get().world();
    struct Case {
        std::string name, kind, version;
    };
    // Each name is used once, because a taken one would be refused. For a pack, the version is the
    // name of the first entry in the mirror's own list.
    const std::vector<Case> cases = {
        {"Plain", "minecraft", "1.20.1"}, {"Fab", "fabric", "1.20.1"},       {"Quilted", "quilt", "1.20.1"},
        {"Forged", "forge", "1.20.1"},    {"Neo", "neoforge", "1.20.4"},
        {"Pack", "queltcraft", text_member(world.packs.pack_list.at(0), "name")},
    };
    for (const auto& c : cases) {
        install_through_dialog(harness, c.name, c.kind, c.version);
        auto record = harness.app->core().versions().get_by_name(c.name);
        ASSERT_TRUE(record) << c.kind;
        // Even the plain game must have a loader set, because this field names the launch version
        // to start, and the next check looks for its folder under versions.
        EXPECT_TRUE(record->loader && !record->loader->empty()) << c.kind;
        EXPECT_TRUE(stdfs::exists(harness.base.path() / "minecraft" / "versions" / *record->loader)) << c.kind;
    }
    EXPECT_TRUE(harness.alerted("Fab installed."));
}

// Reads the stored values by default, which are bare ids. With the display role it gives the
// visible labels, such as "47.2.0 (recommended)" instead of 47.2.0.
std::vector<std::string> items(QComboBox* box, int role = Qt::UserRole) {
    std::vector<std::string> texts;
    for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemData(i, role).toString().toStdString());
    return texts;
}

// One dialog is taken through several choices in a row, so each step also shows what the earlier
// ones leave behind: lists, the suggested name and the chosen loader version.
TEST(VersionsPage, InstallDialogOffersLoaderVersionsSnapshotsAndASuggestedName) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    SharedMirror::point(harness);
    // Lists remembered from an earlier test in this process would hide what the dialog fetches
    // here.
    forget_published_loader_versions();
    auto* page = open_versions(harness);
    click(page, "add_version");
    auto* modal = open_dialog<VersionInstallModal>(harness);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->type_select()->currentData().toString(), "minecraft") << "the plain game comes first";
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->count() > 0; }, 10000));
    EXPECT_EQ(items(modal->version_select()), (std::vector<std::string>{"1.20.4", "1.20.1"}));
    // The suggestion joins the kind and the chosen version, and follows both until the player
    // writes a name.
    EXPECT_EQ(modal->version_name()->value(), "Minecraft 1.20.4");
    EXPECT_FALSE(modal->loader_version_select()->isVisibleTo(modal));
    modal->snapshots_switch()->setChecked(true);
    // Waits for exactly three: the two releases are already listed, so waiting for a filled list
    // would end before the snapshot arrives.
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->count() == 3; }, 10000));
    EXPECT_EQ(items(modal->version_select()).front(), "24w14a");

    modal->type_select()->setCurrentIndex(modal->type_select()->findData(QStringLiteral("forge")));
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->findData(QStringLiteral("1.20.1")) >= 0; }, 10000));
    modal->version_select()->setCurrentIndex(modal->version_select()->findData(QStringLiteral("1.20.1")));
    ASSERT_TRUE(pump_until([&] { return modal->loader_version_select()->count() > 0; }, 10000));
    // Newest first. The recommended version is only marked, not moved to the top.
    EXPECT_EQ(items(modal->loader_version_select(), Qt::DisplayRole),
              (std::vector<std::string>{"47.2.17", "47.2.0 (recommended)", "47.1.99", "47.1.98"}));
    EXPECT_EQ(modal->version_name()->value(), "Forge 1.20.1");

    // Betas only behind the switch; a name the player wrote is kept whatever is chosen after.
    modal->version_name()->set_value("Mine");
    modal->type_select()->setCurrentIndex(modal->type_select()->findData(QStringLiteral("fabric")));
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->findData(QStringLiteral("1.20.1")) >= 0; }, 10000));
    modal->version_select()->setCurrentIndex(modal->version_select()->findData(QStringLiteral("1.20.1")));
    ASSERT_TRUE(pump_until([&] { return modal->loader_version_select()->count() > 0; }, 10000));
    EXPECT_EQ(items(modal->loader_version_select()), (std::vector<std::string>{"0.15.11", "0.15.10"}));
    // The second entry, 0.15.10, and not the one chosen by default, so a selection lost when the
    // list is rebuilt would show.
    modal->loader_version_select()->setCurrentIndex(1);
    modal->unstable_switch()->setChecked(true);
    // The beta goes after the stable versions although its number is higher, so it does not become
    // the first offer. The list is read without pumping, so the switch must take effect at once.
    EXPECT_EQ(items(modal->loader_version_select(), Qt::DisplayRole),
              (std::vector<std::string>{"0.15.11", "0.15.10", "0.16.0 (beta)"}));
    EXPECT_EQ(modal->loader_version_select()->currentData().toString(), "0.15.10") << "the choice stays";
    EXPECT_EQ(modal->version_name()->value(), "Mine");

    click(modal, "modal_confirm");
    ASSERT_TRUE(pump_until([&] { return static_cast<bool>(harness.app->core().versions().get_by_name("Mine")); }, 240000));
    auto record = harness.app->core().versions().get_by_name("Mine");
    EXPECT_EQ(record->loader_version, "0.15.10");
    // The launch version's id holds the loader version and then the game version, which proves
    // that the older choice was installed and not the newest.
    EXPECT_EQ(record->loader, "fabric-loader-0.15.10-1.20.1");
    EXPECT_TRUE(stdfs::exists(harness.base.path() / "minecraft" / "versions" / *record->loader));
}

TEST(VersionsPage, InstallDialogRefusesEmptyFieldsAndTakenNames) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    SharedMirror::point(harness);
    auto* page = open_versions(harness);
    click(page, "add_version");
    auto* modal = open_dialog<VersionInstallModal>(harness);
    ASSERT_NE(modal, nullptr);
    // Clears the suggested name; otherwise the dialog would have something to install.
    modal->version_name()->set_value("");
    click(modal, "modal_confirm");  // no name
    ASSERT_TRUE(pump_until([&] { return harness.alerted("Please fill in all fields."); }));
    // A refused form must not leave a session open, which would block the next dialog.
    EXPECT_FALSE(harness.app->core().is_install_session());

    click(page, "add_version");
    // Takes the last visible dialog, so the pointer is fetched anew and the one from the first
    // attempt is not used again.
    modal = open_dialog<VersionInstallModal>(harness);
    modal->type_select()->setCurrentIndex(modal->type_select()->findData(QStringLiteral("minecraft")));
    ASSERT_TRUE(pump_until([&] { return modal->version_select()->count() > 0; }, 10000));
    // Differs from the existing "Survival" only in case, and still leads to the same folder.
    modal->version_name()->set_value("SURVIVAL");
    click(modal, "modal_confirm");
    ASSERT_TRUE(pump_until([&] { return harness.alerted("which the version \"Survival\" already uses"); }));
    // The record that held the folder first keeps its name, so the refused attempt did not write
    // over it.
    EXPECT_EQ(harness.app->core().versions().get("survival")->name, "Survival");
}

}  // namespace
}  // namespace quelt
