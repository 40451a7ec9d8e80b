/*
 * Checks the settings page through its own controls and judges the outcome by the files on disk,
 * the alerts and the page in view. Most settings are stored as soon as they change, while the game
 * folder waits for the footer's save button, asks what to do with the old files and then restarts
 * the app core. Tests notice that restart by the changed address of AppCore. A restart or a change
 * of language may replace the page, so the page is fetched again afterwards instead of going on
 * with the old pointer.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "../app_harness.h"
#include "engine/session/app_core.h"
#include "engine/settings/config.h"
#include "engine/settings/util_service.h"
#include "pages/home_page.h"
#include "pages/profiles/profiles_page.h"
#include "pages/settings/settings_page.h"
#include "ui/kit/switch_action.h"
#include "ui/kit/text_field.h"
#include "ui/shell/footer.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
namespace stdfs = std::filesystem;

// Null when some other page is in view after the request.
SettingsPage* open_settings(AppHarness& harness) {
    harness.app->open_page({PageId::Settings});
    return qobject_cast<SettingsPage*>(harness.window->current_page());
}

// Reads the file itself and not the app's config object, so the tests see what was really stored.
// A missing or unreadable file counts as an empty object, which lets the callers keep polling.
json stored_config(const stdfs::path& game_dir) {
    return parse_json(test::read_text(game_dir / "config.json")).value_or(json::object());
}

TEST(SettingsPage, EachSettingIsStoredAsItChanges) {
    AppHarness harness(json{{"lang", "en_US"}, {"default_max_ram_gb", 4}});
    harness.start();
    const auto game_dir = harness.base.path() / "minecraft";
    auto* page = open_settings(harness);
    ASSERT_NE(page, nullptr);
    // The value comes from the config given above; auto_update and close_launcher_on_game are not
    // in it, so the two switches show their defaults, on and off.
    EXPECT_EQ(page->max_ram()->value(), "4");
    EXPECT_EQ(page->language()->currentData().toString(), "en_US");
    EXPECT_TRUE(page->switch_for("auto_update")->isChecked());
    EXPECT_FALSE(page->switch_for("close_launcher_on_game")->isChecked());

    // Each click flips a switch, so the expected text is the opposite of its starting state:
    // auto_update goes from on to "no", close_launcher_on_game from off to "yes".
    page->switch_for("auto_update")->click();
    page->switch_for("close_launcher_on_game")->click();
    page->switch_for("show_queltcraft_versions")->click();
    page->min_ram()->set_value("2");
    page->max_ram()->set_value("8");
    // Picks the entry by its stored value, which does not depend on the language of the visible
    // text.
    page->gpu_mode()->setCurrentIndex(page->gpu_mode()->findData(QStringLiteral("igpu")));
    const json expected = {{"auto_update", "no"},
                           {"close_launcher_on_game", "yes"},
                           {"show_queltcraft_versions", "no"},
                           {"default_min_ram_gb", 2},
                           {"default_max_ram_gb", 8},
                           {"gpu_mode_default", "igpu"}};
    // All six keys have to match in one and the same read. A key not stored yet reads as null and
    // equals none of the expected values; the memory sizes must be numbers, as the text "8" would
    // not equal 8.
    ASSERT_TRUE(pump_until([&] {
        const json stored = stored_config(game_dir);
        for (const auto& [key, value] : expected.items())
            if (stored.value(key, json()) != value) return false;
        return true;
    })) << stored_config(game_dir).dump();

    // Clearing removes the key; 0 is refused with a warning and the stored value stays.
    page->min_ram()->set_value("");
    // Both fields are set before either wait: the first wait sees the minimum's key go, the second
    // sees the warning about the maximum, which then still has to be the 8 stored earlier.
    page->max_ram()->set_value("0");
    ASSERT_TRUE(pump_until([&] { return !stored_config(game_dir).contains("default_min_ram_gb"); }));
    ASSERT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("invalid_ram_value")); }));
    EXPECT_EQ(stored_config(game_dir)["default_max_ram_gb"], 8);

    // A new language is stored and the whole window follows it at once, back on this page.
    page->language()->setCurrentIndex(page->language()->findData(QStringLiteral("uk_UA")));
    ASSERT_TRUE(pump_until([&] { return stored_config(game_dir).value("lang", json()) == "uk_UA"; }));
    // Asks the window for its current page on every try, because the page held in the local
    // pointer may have been replaced along with the language.
    ASSERT_TRUE(pump_until([&] {
        auto* again = qobject_cast<SettingsPage*>(harness.window->current_page());
        return again && again->language()->currentData().toString() == "uk_UA";
    }));
    EXPECT_NE(harness.app->trans("invalid_ram_value").find("гігабайт"), std::string::npos);
}

// The question shown over the window by its object name, once it is up.
QDialog* dialog_named(const char* name) {
    // Hidden dialogs are passed over, so a question already answered but not yet deleted is not
    // taken for a new one of the same name. Null when none shows up before the wait runs out.
    QDialog* found = nullptr;
    pump_until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->objectName() == name && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Gathers nested labels too, one to a line, so a test can look for a path without knowing which
// label shows it.
QString words_of(QWidget* widget) {
    QString said;
    for (auto* label : widget->findChildren<QLabel*>()) said += label->text() + "\n";
    return said;
}

// A new game folder says what becomes of the profiles, versions and settings: moved along, they
// are read from the new folder after the restart; started empty, they stay in the old one.
TEST(SettingsPage, SavingAGameFolderAsksWhatComesAlongAndRestartsOnIt) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    // Resolves symbolic links in the temporary folder's path, since the paths below are compared
    // as plain text.
    const auto app_dir = stdfs::canonical(harness.base.path());
    auto* page = open_settings(harness);
    EXPECT_EQ(page->game_dir()->value().toStdString(), util::minecraft_dir());
    EXPECT_FALSE(page->has_unsaved_edits());
    // The spaces are trimmed and a relative name is taken from the app's folder: " worlds " is
    // stored as "worlds" and leads to app_dir / "worlds".
    page->game_dir()->set_value(" worlds ");
    EXPECT_TRUE(page->has_unsaved_edits());
    // Kept only to compare addresses; the object it points to is gone once the restart has
    // happened.
    const AppCore* before = &harness.app->core();
    ASSERT_TRUE(harness.click_footer_centre());
    QDialog* question = dialog_named("game_dir_question");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(words_of(question).contains(QString::fromStdString((app_dir / "minecraft").string())));
    EXPECT_TRUE(words_of(question).contains(QString::fromStdString((app_dir / "worlds").string())));
    question->findChild<QPushButton*>("game_dir_move")->click();
    ASSERT_TRUE(pump_until([&] { return &harness.app->core() != before; }, 10000));
    const json override_file = parse_json(test::read_text(app_dir / ".queltlauncher-paths.json")).value_or(json());
    EXPECT_EQ(override_file.value("minecraft_game_dir", ""), "worlds");
    EXPECT_EQ(util::minecraft_dir(), (app_dir / "worlds").string());
    EXPECT_EQ(harness.app->core().config().path(), app_dir / "worlds" / "config.json");
    EXPECT_EQ(harness.app->core().config().get_text("lang"), "en_US") << "the settings came along";
    EXPECT_FALSE(stdfs::exists(app_dir / "minecraft" / "config.json"));
    EXPECT_FALSE(stdfs::exists(app_dir / "minecraft" / "versions.json"));
    EXPECT_NE(qobject_cast<Home*>(harness.window->current_page()), nullptr);
    EXPECT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("game_dir_carried", {{"folder", (app_dir / "worlds").string()}})); }));

    // Back to the default, starting it empty: the override goes and the files stay in "worlds".
    page = open_settings(harness);
    EXPECT_EQ(page->game_dir()->value().toStdString(), (app_dir / "worlds").string());
    // An empty field means the default folder, app_dir / "minecraft".
    page->game_dir()->set_value("");
    before = &harness.app->core();
    ASSERT_TRUE(harness.click_footer_centre());
    question = dialog_named("game_dir_question");
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("game_dir_start_empty")->click();
    ASSERT_TRUE(pump_until([&] { return &harness.app->core() != before; }));
    EXPECT_EQ(util::minecraft_dir(), (app_dir / "minecraft").string());
    // Passes whether the file is gone or merely no longer has the key.
    EXPECT_FALSE(parse_json(test::read_text(app_dir / ".queltlauncher-paths.json"))
                     .value_or(json::object())
                     .contains("minecraft_game_dir"));
    EXPECT_TRUE(stdfs::exists(app_dir / "worlds" / "config.json"));
}

// Leaving the page with a game folder typed but not saved asks: Cancel stays with the edit,
// Discard leaves without storing, Save stores and then goes where the player was going.
TEST(SettingsPage, LeavingWithAnUnsavedFolderAsks) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    const auto app_dir = stdfs::canonical(harness.base.path());
    auto* page = open_settings(harness);
    auto* save = harness.window->footer().findChild<QPushButton*>("footer_center");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text().toStdString(), harness.app->trans("save"));
    EXPECT_FALSE(save->toolTip().isEmpty());

    // Nothing typed: the page goes without a question.
    harness.app->open_page({PageId::Home});
    EXPECT_NE(qobject_cast<Home*>(harness.window->current_page()), nullptr);

    page = open_settings(harness);
    page->game_dir()->set_value("other");
    // The request returns while the question is still open, so the dialog has to be looked for
    // afterwards.
    harness.app->open_page({PageId::Home});
    QDialog* asked = dialog_named("unsaved_changes_dialog");
    ASSERT_NE(asked, nullptr);
    asked->findChild<QPushButton*>("unsaved_cancel")->click();
    test::pump(100);
    // Compares the pointer as well as the text: the very same page must still be in view, not a
    // new one filled in again.
    EXPECT_EQ(harness.window->current_page(), page);
    EXPECT_EQ(page->game_dir()->value(), "other");

    harness.app->open_page({PageId::Home});
    asked = dialog_named("unsaved_changes_dialog");
    ASSERT_NE(asked, nullptr);
    asked->findChild<QPushButton*>("unsaved_discard")->click();
    ASSERT_TRUE(pump_until([&] { return qobject_cast<Home*>(harness.window->current_page()) != nullptr; }));
    // The folder was only typed, so nothing of that name may have been created.
    EXPECT_FALSE(stdfs::exists(app_dir / "other"));

    page = open_settings(harness);
    page->game_dir()->set_value("other");
    const AppCore* before = &harness.app->core();
    // Goes to the profiles and not to Home, because a restart by itself lands on Home; arriving at
    // the profiles shows that the destination outlived the restart.
    harness.app->open_page({PageId::Profiles});
    asked = dialog_named("unsaved_changes_dialog");
    ASSERT_NE(asked, nullptr);
    asked->findChild<QPushButton*>("unsaved_save")->click();
    // Saving from the first question leads to the second one, about the old folder's files, and
    // the restart comes only after that is answered.
    QDialog* question = dialog_named("game_dir_question");
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("game_dir_copy")->click();
    ASSERT_TRUE(pump_until([&] { return &harness.app->core() != before; }, 10000));
    ASSERT_TRUE(pump_until([&] { return qobject_cast<ProfilesPage*>(harness.window->current_page()) != nullptr; }));
    EXPECT_EQ(util::minecraft_dir(), (app_dir / "other").string());
    EXPECT_TRUE(stdfs::exists(app_dir / "minecraft" / "config.json")) << "a copy leaves the old folder as it was";
    EXPECT_TRUE(stdfs::exists(app_dir / "other" / "config.json"));
}

// The path goes through a_file, which is a regular file, so no folder can be created beneath it.
TEST(SettingsPage, AFolderThatCannotBeMadeIsRefusedWithoutARestart) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    test::write_text(harness.base.path() / "a_file", "x");
    auto* page = open_settings(harness);
    page->game_dir()->set_value(QString::fromStdString((harness.base.path() / "a_file" / "inner").string()));
    const AppCore* before = &harness.app->core();
    ASSERT_TRUE(harness.click_footer_centre());
    ASSERT_TRUE(pump_until([&] { return harness.alerted("Could not create the folder."); }));
    // The same address means that the core was not rebuilt.
    EXPECT_EQ(&harness.app->core(), before);
    // The file need not exist after a refusal; if it does, it must not mention the refused path.
    EXPECT_FALSE(stdfs::exists(harness.base.path() / ".queltlauncher-paths.json") &&
                 test::read_text(harness.base.path() / ".queltlauncher-paths.json").find("a_file") != std::string::npos);
}

}  // namespace
}  // namespace quelt
