// The way around the window: a version's settings and mods keep the side bar's highlight of the
// versions page they were opened from and lead back there, every page's first control keeps
// clear of the header's line, and Tab on Home goes the way the window reads.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <climits>

#include "mirror_fixture.h"
#include "pages/home_page.h"
#include "pages/versions/versions_page.h"
#include "ui/card/card_grid.h"
#include "versions_page_driver.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::open_versions;
using test::pump_until;
using test::row_action;
using test::SharedMirror;

const json CATALOGUE = {
    {"survival", {{"name", "Survival"}, {"client", "Minecraft"}, {"version", "1.20.1"}, {"loader", "1.20.1"}}},
    {"modded",
     {{"name", "Modded"}, {"client", "Fabric"}, {"version", "1.20.1"}, {"loader", "fabric-loader-0.15.11-1.20.1"}}},
    {"old", {{"name", "Old Times"}, {"client", "Minecraft"}, {"version", "1.12.2"}, {"loader", "1.12.2"}}},
};

bool highlighted(AppHarness& harness, int index) {
    auto* button = harness.window->navigation().findChild<QPushButton*>(QStringLiteral("destination_%1").arg(index));
    return button && button->property("selected").toBool();
}

TEST(Navigation, AVersionsSettingsAndModsKeepTheVersionsHighlightAndLeadBackThere) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    SharedMirror::point(harness);
    for (const char* action : {"action_edit", "action_mods"}) {
        SCOPED_TRACE(action);
        auto* page = open_versions(harness);
        row_action(page, "modded", action)->click();
        ASSERT_EQ(qobject_cast<VersionsPage*>(harness.window->current_page()), nullptr);
        EXPECT_EQ(harness.window->navigation().selected_index(), 1);
        EXPECT_TRUE(highlighted(harness, 1));
        EXPECT_FALSE(highlighted(harness, 0));

        auto* back = harness.window->header().findChild<QToolButton*>("header_back");
        ASSERT_NE(back, nullptr);
        back->click();
        EXPECT_NE(qobject_cast<VersionsPage*>(harness.window->current_page()), nullptr);
        EXPECT_TRUE(highlighted(harness, 1));
    }
    // Opened from elsewhere the page still has no entry of its own: the highlight stays put.
    harness.app->open_page({PageId::Home});
    harness.app->open_page({PageId::VersionSettings, "modded"});
    EXPECT_TRUE(highlighted(harness, 0));
}

// The lowest edge of the header and the highest visible control of the page in view, in the
// window's coordinates.
std::pair<int, int> header_and_first_control(AppHarness& harness) {
    QWidget* window = harness.window.get();
    const int header_bottom = harness.window->header().mapTo(window, QPoint(0, harness.window->header().height())).y();
    int top = INT_MAX;
    for (auto* control : harness.window->current_page()->findChildren<QWidget*>()) {
        const bool is_control = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                                qobject_cast<QComboBox*>(control) || control->objectName() == "version_card" ||
                                control->objectName() == "form_section";
        if (is_control && control->isVisible()) top = std::min(top, control->mapTo(window, QPoint(0, 0)).y());
    }
    return {header_bottom, top};
}

TEST(Navigation, EveryPagesFirstControlKeepsClearOfTheHeaderLine) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    SharedMirror::point(harness);
    harness.choose_offline_profile();
    const int margin = static_cast<int>(Theme::number("page_top_margin"));
    for (const PageRequest& request : {PageRequest(PageId::Profiles), PageRequest(PageId::Versions),
                                       PageRequest(PageId::Modpacks), PageRequest(PageId::VersionSettings, "modded"),
                                       PageRequest(PageId::Settings)}) {
        SCOPED_TRACE(static_cast<int>(request.id));
        harness.app->open_page(request);
        test::pump(50);
        const auto [header_bottom, top] = header_and_first_control(harness);
        ASSERT_NE(top, INT_MAX);
        EXPECT_GE(top - header_bottom, margin);
    }
}

// Tab from the first side-bar entry: the side bar from top to bottom, then the page's cards row
// by row (those that joined after the first paint too), and round again to the side bar.
TEST(Navigation, TabOnHomeFollowsTheWayTheWindowReads) {
    json catalogue = CATALOGUE;
    for (int i = 0; i < 27; ++i) {
        const std::string name = "Version " + std::to_string(i);
        catalogue["v" + std::to_string(i)] = {{"name", name}, {"client", "Minecraft"}, {"version", "1.20.1"}};
    }
    AppHarness harness(json{{"lang", "en_US"}, {"show_queltcraft_versions", "no"}}, catalogue);
    harness.start();
    harness.choose_offline_profile();
    harness.app->open_page({PageId::Home});
    auto* home = qobject_cast<Home*>(harness.window->current_page());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(pump_until([&] { return home->grid()->cards().size() == catalogue.size(); }));
    harness.window->activateWindow();
    auto* first = harness.window->navigation().findChild<QPushButton*>("destination_0");
    ASSERT_TRUE(pump_until([&] {
        first->setFocus();
        return QApplication::focusWidget() == first;
    }));

    std::vector<QWidget*> visited{first};
    for (int i = 0; i < 60; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &tab);
        if (QApplication::focusWidget() == first) break;
        visited.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "Tab comes round to where it started";

    std::vector<QWidget*> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(harness.window->navigation().findChild<QPushButton*>(QStringLiteral("destination_%1").arg(i)));
    expected.push_back(harness.window->navigation().findChild<QPushButton*>("sidebar_user"));
    std::vector<QWidget*> cards = home->grid()->cards();
    ASSERT_EQ(cards.size(), catalogue.size());
    // Row by row, left to right, as they stand on the screen.
    std::stable_sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    ASSERT_LT(cards.front()->y(), cards.back()->y()) << "the cards fill more than one row";
    expected.insert(expected.end(), cards.begin(), cards.end());
    EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace quelt
