// A new player is led: Home asks for a profile, then for a version, each with the button that
// does it; an empty versions list asks for a version; a start without a profile says so with the
// way to the profiles page, from the versions page as from Home.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "engine/catalogue/versions.h"
#include "mirror_fixture.h"
#include "pages/home_page.h"
#include "pages/profiles/profiles_page.h"
#include "pages/versions/version_install_modal.h"
#include "pages/versions/versions_page.h"
#include "ui/card/card_grid.h"
#include "versions_page_driver.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::open_dialog;
using test::open_versions;
using test::pump_until;
using test::row_action;
using test::SharedMirror;

// Gives an empty text when the page shows no guide, so a comparison fails with a readable message
// instead of a crash.
QString guide_text(QWidget* page) {
    auto* label = page->findChild<QLabel*>("guide_text");
    return label ? label->text() : QString();
}

// The expected wording comes from the app's own translation, so rewording a text in the language
// file does not break these tests.
QString text(AppHarness& harness, const char* key) { return QString::fromStdString(harness.app->trans(key)); }

// Walks through three states in one window: no profile, a profile but no version, and both. In the
// first two, one button is present and the other is checked to be absent, so the player sees a
// single next step.
TEST(FirstSteps, HomeAsksForAProfileThenForAVersionThenForNothing) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    SharedMirror::point(harness);
    auto* home = qobject_cast<Home*>(harness.window->current_page());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(guide_text(home), text(harness, "home_add_profile_hint"));
    EXPECT_EQ(home->findChild<QPushButton*>("install_version"), nullptr);
    auto* add_profile = home->findChild<QPushButton*>("add_profile");
    ASSERT_NE(add_profile, nullptr);
    add_profile->click();
    EXPECT_NE(qobject_cast<ProfilesPage*>(harness.window->current_page()), nullptr);

    harness.choose_offline_profile();
    // The click on add_profile left Home, so it is opened again and the page pointer fetched anew
    // before the guide is read.
    harness.app->open_page({PageId::Home});
    home = qobject_cast<Home*>(harness.window->current_page());
    EXPECT_EQ(guide_text(home), text(harness, "home_install_version_hint"));
    EXPECT_EQ(home->findChild<QPushButton*>("add_profile"), nullptr);
    home->findChild<QPushButton*>("install_version")->click();
    auto* modal = open_dialog<VersionInstallModal>(harness);
    ASSERT_NE(modal, nullptr);
    modal->close_modal();
    // The modal has to be off the screen before Home is opened again.
    ASSERT_TRUE(pump_until([&] { return !modal->isVisible(); }));

    // Saved straight into the catalogue, which is enough for Home to count it; no game files are
    // installed.
    Version("Survival", json{{"name", "Survival"}, {"client", "Minecraft"}, {"version", "1.20.1"}}).save();
    harness.app->open_page({PageId::Home});
    home = qobject_cast<Home*>(harness.window->current_page());
    EXPECT_EQ(home->findChild<QWidget*>("guide"), nullptr);
    EXPECT_EQ(home->grid()->cards().size(), 1u);
}

TEST(FirstSteps, AnEmptyVersionsListLeadsToTheInstallDialog) {
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    SharedMirror::point(harness);
    auto* page = open_versions(harness);
    EXPECT_EQ(guide_text(page), text(harness, "versions_empty"));
    test::click(page, "install_version");
    EXPECT_NE(open_dialog<VersionInstallModal>(harness), nullptr);
}

// The version exists but no profile does, so the start has to end at the warning, and its button
// has to lead on to the profiles page.
TEST(FirstSteps, PlayWithoutAProfileOnTheVersionsPageOffersTheProfilesPage) {
    const json catalogue = {{"survival", {{"name", "Survival"}, {"client", "Minecraft"}, {"version", "1.20.1"}}}};
    AppHarness harness(json{{"lang", "en_US"}}, catalogue);
    harness.start();
    SharedMirror::point(harness);
    // Stays null until the alert shows a dialog; the cast passes over other notices. The
    // connection is made before the click so that the signal cannot be missed.
    QDialog* warning = nullptr;
    QObject::connect(&harness.window->alert(), &Alert::shown, [&](QWidget* shown) {
        if (auto* dialog = qobject_cast<QDialog*>(shown)) warning = dialog;
    });
    auto* page = open_versions(harness);
    row_action(page, "survival", "action_play")->click();
    ASSERT_TRUE(pump_until([&] { return warning != nullptr; }));
    EXPECT_TRUE(harness.alerted(harness.app->trans("no_default_profile")));
    // Nothing was started: the row is free at once.
    EXPECT_TRUE(row_action(page, "survival", "action_delete")->isEnabled());
    // Looked up inside the caught dialog, so the way to the profiles page is proved to be part of
    // the warning itself.
    auto* open = warning->findChild<QPushButton*>("open_profiles");
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_TRUE(pump_until([&] { return qobject_cast<ProfilesPage*>(harness.window->current_page()) != nullptr; }));
}

}  // namespace
}  // namespace quelt
