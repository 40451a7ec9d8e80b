#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>

#include "app_harness.h"
#include "engine/catalogue/versions.h"
#include "pages/home_page.h"
#include "pages/pack_placeholders.h"
#include "ui/card/card_action_button.h"
#include "ui/card/card_grid.h"
#include "ui/kit/elided_label.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;

std::vector<std::string> card_titles(Home& home) {
    std::vector<std::string> titles;
    for (auto* card : home.grid()->cards()) titles.push_back(card->findChild<QLabel*>("card_title")->text().toStdString());
    return titles;
}

// The badge's whole text: a narrow cell may show it cut.
std::string badge_of(QWidget* card) { return card->findChild<ElidedLabel*>("card_badge")->full_text().toStdString(); }

const json CATALOGUE = {
    {"Vanilla", {{"name", "Vanilla"}, {"version", "1.20.1"}, {"client", "Minecraft"}}},
    {"Installed pack", {{"name", "Installed pack"}, {"version", "pack-b"}, {"client", "QueltCraft"}, {"id", "pack-b"}}},
    {"Pinned pack",
     {{"name", "Pinned pack"}, {"version", "pack-p"}, {"client", "queltcraft"}, {"id", "pack-p"}, {"options", {{"homePinned", true}}}}},
};

const json PACKS = json::parse(R"([
    {"name": "Pack A", "client": {"ver_id": " pack-a "}, "image": ""},
    {"name": "Pack A again", "client": {"ver_id": "pack-a"}},
    {"name": "Pack B", "client": {"ver_id": "pack-b"}},
    {"client": {"ver_id": ""}},
    "not a pack",
    {"name": "  Name only  "}
])");

Home& home_of(AppHarness& harness) { return *qobject_cast<Home*>(harness.window->current_page()); }

TEST(HomePage, PlaceholdersFollowTheLocalCardsOncePerUninstalledPack) {
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    harness.start();
    Home& home = home_of(harness);
    ASSERT_TRUE(pump_until([&] { return home.grid()->cards().size() == 5; }));
    EXPECT_EQ(card_titles(home),
              (std::vector<std::string>{"Vanilla", "Installed pack", "Pinned pack", "Pack A", "Name only"}));
    EXPECT_EQ(badge_of(home.grid()->cards()[0]), "Minecraft 1.20.1");
    EXPECT_EQ(badge_of(home.grid()->cards()[3]), "QueltCraft pack-a");
    EXPECT_EQ(badge_of(home.grid()->cards()[4]), "QueltCraft Name only");
    EXPECT_EQ(harness.server.request_count("/api/mods"), 1);
    // Placeholders are never written to the catalogue.
    EXPECT_EQ(harness.app->core().versions().all().size(), 3u);
}

// A long catalogue paints its first screen first; the other cards follow in order, before the packs.
TEST(HomePage, ALongCatalogueFillsInAfterTheFirstPaintInOrder) {
    json catalogue = CATALOGUE;
    for (int i = 10; i < 50; ++i) {
        const std::string name = "Version " + std::to_string(i);
        catalogue[name] = {{"name", name}, {"version", "1.20.1"}, {"client", "Minecraft"}};
    }
    AppHarness harness({}, catalogue);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    harness.start();
    Home& home = home_of(harness);
    std::vector<std::string> expected;
    for (const auto& record : home.cards_data()) expected.push_back(record.name);
    ASSERT_EQ(expected.size(), 43u);
    expected.insert(expected.end(), {"Pack A", "Name only"});
    ASSERT_TRUE(pump_until([&] { return home.grid()->cards().size() == expected.size(); }));
    EXPECT_EQ(card_titles(home), expected);

    // A page never painted holds a screenful; a card asked for before its turn is there at once.
    Home unshown(*harness.app);
    EXPECT_LT(unshown.grid()->cards().size(), unshown.cards_data().size());
    EXPECT_NE(unshown.card_of("version_49"), nullptr);
    EXPECT_EQ(unshown.grid()->cards().size(), unshown.cards_data().size());
}

TEST(HomePage, PackSectionOffAsksNothingAndShowsPacksOnlyWhenPinned) {
    AppHarness harness(json{{"show_queltcraft_versions", "no"}}, CATALOGUE);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    harness.start();
    test::pump(300);
    EXPECT_EQ(card_titles(home_of(harness)), (std::vector<std::string>{"Vanilla", "Pinned pack"}));
    EXPECT_EQ(harness.server.request_count("/api/mods"), 0);
}

TEST(HomePage, DeadPackServerLeavesTheLocalCards) {
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", "{broken", "application/json", 500);
    harness.start();
    ASSERT_TRUE(pump_until([&] { return harness.server.request_count("/api/mods") == 1; }));
    test::pump(300);
    EXPECT_EQ(home_of(harness).grid()->cards().size(), 3u);
}

TEST(HomePage, PlayingAPlaceholderDuringAnInstallationStartsNothing) {
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    App& app = harness.start();
    harness.choose_offline_profile();
    Home& home = home_of(harness);
    app.open_install_session();
    bool finished = false;
    home.start_version(make_placeholder({"pack-a", "Pack A", std::nullopt}), [&] { finished = true; });
    EXPECT_TRUE(finished);
    ASSERT_TRUE(pump_until([&] { return harness.alerted(app.trans("installation_already_running")); }));
    EXPECT_FALSE(harness.alerted(app.trans("version_not_installed_message", {{"version", "Pack A"}})));
    EXPECT_EQ(app.core().versions().all().size(), 3u);
    app.close_install_session();
}

TEST(HomePage, AFailedPackInstallIsReportedWithItsError) {
    // The pack server knows no files for the pack: the install fails and says so.
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", "[]", "application/json");
    App& app = harness.start();
    harness.choose_offline_profile();
    bool finished = false;
    home_of(harness).start_version(make_placeholder({"pack-x", "Pack X", std::nullopt}), [&] { finished = true; });
    ASSERT_TRUE(pump_until([&] { return finished; }, 20000));
    EXPECT_TRUE(harness.alerted(app.trans("version_not_installed_message", {{"version", "Pack X"}})));
    ASSERT_TRUE(pump_until([&] {
        for (const auto& shown : harness.alerts)
            if (shown.find("Pack X") != std::string::npos && shown.find("queltcraft") != std::string::npos) return true;
        return false;
    }));
    EXPECT_FALSE(app.is_install_session());
}

// Without a profile the pack would be fetched and installed only to end in "no profile": the check
// comes first, fetches nothing, and its warning leads to the profiles page.
TEST(HomePage, PlayWithoutAProfileFetchesNothingAndOffersTheProfilesPage) {
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    App& app = harness.start();
    ASSERT_TRUE(pump_until([&] { return home_of(harness).grid()->cards().size() == 5; }));
    QDialog* warning = nullptr;
    QObject::connect(&harness.window->alert(), &Alert::shown, [&](QWidget* shown) {
        if (auto* dialog = qobject_cast<QDialog*>(shown)) warning = dialog;
    });
    bool finished = false;
    home_of(harness).start_version(make_placeholder({"pack-a", "Pack A", std::nullopt}), [&] { finished = true; });
    EXPECT_TRUE(finished);
    ASSERT_TRUE(pump_until([&] { return warning != nullptr; }));
    EXPECT_TRUE(harness.alerted(app.trans("no_default_profile")));
    test::pump(200);
    EXPECT_EQ(harness.server.request_count("/api/mods/pack-a"), 0);
    EXPECT_FALSE(app.is_install_session());

    auto* open = warning->findChild<QPushButton*>("open_profiles");
    ASSERT_NE(open, nullptr);
    open->click();
    // The profiles page has no side-bar entry: nothing stays highlighted.
    ASSERT_TRUE(pump_until([&] { return harness.window->navigation().selected_index() == -1; }));
    EXPECT_EQ(qobject_cast<Home*>(harness.window->current_page()), nullptr);
}

// Once a pack is installed its placeholder card becomes the installed version's card at once.
TEST(HomePage, AnInstalledPackTakesThePlaceOfItsPlaceholderCard) {
    AppHarness harness({}, CATALOGUE);
    harness.server.serve_text("/api/mods", PACKS.dump(), "application/json");
    App& app = harness.start();
    Home& home = home_of(harness);
    ASSERT_TRUE(pump_until([&] { return home.grid()->cards().size() == 5; }));
    QPointer<QWidget> placeholder = home.grid()->cards()[3];
    Version installed("Pack A", json{{"name", "Pack A"}, {"version", "pack-a"}, {"client", "queltcraft"}, {"id", "pack-a"}});
    installed.in_catalogue = true;
    home.replace_placeholder("pack-a", installed);
    ASSERT_TRUE(pump_until([&] { return placeholder.isNull(); }));
    ASSERT_EQ(home.grid()->cards().size(), 5u);
    EXPECT_EQ(card_titles(home)[3], "Pack A");
    // The card of an installed version plays; the placeholder's downloaded.
    EXPECT_EQ(home.grid()->cards()[3]->findChild<CardActionButton*>()->icon_name(), "play_arrow_rounded");
    (void)app;
}

// The player closes the launcher while a pack installs: the worker goes on and finishes, and its
// progress and notices must reach nothing rather than the freed window (the sanitizers watch).
TEST(HomePage, ClosingTheWindowDuringAPackInstallTouchesNothingFreed) {
    AppHarness harness({}, CATALOGUE);
    const json packs = json::parse(R"([{"name": "Pack A", "client": {"ver_id": "pack-a", "version": "1.20.1", "loader": "minecraft"}}])");
    harness.server.serve_text("/api/mods", packs.dump(), "application/json");
    harness.server.get("/api/mods/pack-a", test::stalling_handler("", std::chrono::milliseconds(1500), "[]"));
    Endpoints offline = endpoints();  // the base game's files stay local: nothing reaches the internet
    offline.version_manifest = "http://127.0.0.1:9/mc/game/version_manifest_v2.json";
    set_endpoints(offline);
    App& app = harness.start();
    harness.choose_offline_profile();
    std::atomic<bool> finished = false;
    home_of(harness).start_version(make_placeholder({"pack-a", "Pack A", std::nullopt}), [&] { finished = true; });
    ASSERT_TRUE(pump_until([&] { return harness.server.request_count("/api/mods/pack-a") > 0; }, 10000));
    std::shared_ptr<AppCore> core = app.core_handle();
    harness.app.reset();
    harness.window.reset();
    // The worker lets go of the hub when it ends; the card it would have told is gone with the page.
    for (int i = 0; i < 400 && core.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(core.use_count(), 1);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(core->is_install_session());
    test::pump();  // whatever the worker queued for the window runs now, and must find it gone
}

}  // namespace
}  // namespace quelt
