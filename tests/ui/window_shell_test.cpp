/*
 * Drives the launcher's window shell the way a player does: the tests click or send keys to real
 * widgets, let the event loop run, and then read pages, highlights and notices back through Qt
 * object names. Texts appear as "[key]", so a test checks which text was chosen and not its
 * wording. The sidebar, header, footer and progress sheet are reached through one MainWindow, as a
 * click in one often shows in another. Window placement and the footer's centre mode are plain
 * functions, checked with tables of cases and no window.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/main_window.h"
#include "ui/shell/snack_bar.h"
#include "ui/theme/theme.h"
#include "ui/window_placement.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;
using test::pump_until;

class WindowShellTest : public ::testing::Test {
protected:
    // A QApplication has to exist before the first widget; ui_app() creates it once and later
    // calls reuse it.
    void SetUp() override { test::ui_app(); }

    std::unique_ptr<MainWindow> make_window(std::optional<json> profile = std::nullopt) {
        // The profile is captured by value, because the window may ask for it long after this
        // function has returned. An empty optional stands for no profile at all.
        auto window = std::make_unique<MainWindow>(texts, [profile] { return profile; });
        window->show();
        pump();
        return window;
    }
    static QPushButton* destination(MainWindow& w, int index) {
        // Gives null when no such button is drawn; the search covers nested children too.
        return w.navigation().findChild<QPushButton*>(QString("destination_%1").arg(index));
    }
    static std::vector<bool> highlights(MainWindow& w) {
        std::vector<bool> out;
        // A property that was never set reads as false, so an entry without a mark counts as not
        // highlighted.
        for (int i = 0; i < 4; ++i) out.push_back(destination(w, i)->property("selected").toBool());
        return out;
    }
    static QString page_name(MainWindow& w) { return w.current_page()->objectName(); }
    static QString header_title(MainWindow& w) { return w.header().findChild<QLabel*>("header_title")->text(); }

    test::KeyTexts texts;
};

TEST_F(WindowShellTest, SidebarClicksSwitchPagesAndMoveTheHighlight) {
    auto w = make_window();
    EXPECT_EQ(page_name(*w), "page_home");
    EXPECT_EQ(highlights(*w), (std::vector<bool>{true, false, false, false}));

    struct Case {
        int index;
        const char* page;
        const char* title;
    };
    // Home comes last, so the way back is tested too and no step clicks the page already in view.
    for (const auto& c : {Case{1, "page_layers", "[version_title]"}, Case{2, "page_webhook", "[modpacks_title]"},
                          Case{3, "page_settings", "[settings_title]"}, Case{0, "page_home", "[home_title]"}}) {
        destination(*w, c.index)->click();
        pump();
        EXPECT_EQ(page_name(*w), c.page);
        EXPECT_EQ(header_title(*w), c.title);
        // Comparing the whole list also catches an old highlight left behind: for index 2 it must
        // be false, false, true, false.
        std::vector<bool> expected(4, false);
        expected[c.index] = true;
        EXPECT_EQ(highlights(*w), expected);
    }
}

TEST_F(WindowShellTest, UserBlockOpensProfilesWithNothingHighlighted) {
    auto w = make_window(json{{"id", ""}, {"name", "Steve"}});
    EXPECT_EQ(w->navigation().findChild<QLabel*>("sidebar_user_name")->text(), "Steve");
    w->navigation().findChild<QPushButton*>("sidebar_user")->click();
    pump();
    EXPECT_EQ(page_name(*w), "page_supervised_user_circle");
    // The profiles page has no entry of its own in the list, and -1 stands for no selection.
    EXPECT_EQ(w->navigation().selected_index(), -1);
    EXPECT_EQ(highlights(*w), (std::vector<bool>(4, false)));
}

TEST_F(WindowShellTest, UserBlockNamesAProfileWithoutNameUnknownAndNoProfileEmpty) {
    auto unnamed = make_window(json{{"id", ""}});
    // A profile that lacks a name gets this fixed word, while a missing profile gets a looked-up
    // text, hence the brackets below.
    EXPECT_EQ(unnamed->navigation().findChild<QLabel*>("sidebar_user_name")->text(), "Unknown");
    auto none = make_window();
    EXPECT_EQ(none->navigation().findChild<QLabel*>("sidebar_user_name")->text(), "[profile_empty]");
}

TEST_F(WindowShellTest, SettingsAreRefusedDuringAnInstallation) {
    auto w = make_window();
    // Leaves the home page first, so a refusal that fell back to home would not pass as staying
    // put.
    destination(*w, 1)->click();
    pump();
    w->install_session().open();
    destination(*w, 3)->click();
    ASSERT_TRUE(pump_until([&] { return w->findChild<SnackBar*>() != nullptr; }));
    EXPECT_EQ(w->findChild<SnackBar*>()->message(), "[installing_running_error]");
    EXPECT_EQ(page_name(*w), "page_layers");
    EXPECT_EQ(highlights(*w), (std::vector<bool>{false, true, false, false}));
    // A later redraw of the bar keeps the highlight on the page in view.
    w->navigation().view();
    EXPECT_EQ(highlights(*w), (std::vector<bool>{false, true, false, false}));

    // The refusal lasts only as long as the session is open: the same click now goes through.
    w->install_session().close();
    destination(*w, 3)->click();
    pump();
    EXPECT_EQ(page_name(*w), "page_settings");
}

TEST_F(WindowShellTest, AClickOutsideTheListOnlyStoresTheIndex) {
    auto w = make_window();
    // The window has entries 0 to 3, so 7 has no page to open; the index is stored all the same
    // and the view stays.
    w->navigation().handle_click(7);
    EXPECT_EQ(w->navigation().selected_index(), 7);
    EXPECT_EQ(page_name(*w), "page_home");
}

TEST_F(WindowShellTest, BottomSectionEntriesAreNotDrawnButKeepTheirIndex) {
    ShellContext context{.texts = &texts};
    Sidebar bar(context);
    int clicked = -1;
    // The first entry is in the bottom section and the second is not. The drawn one must still be
    // called destination_1 and run its own action, so positions count over the full list and not
    // over what is drawn.
    bar.set_destinations({{"a", "a", "A", [&] { clicked = 0; }, "bottom"}, {"b", "b", "B", [&] { clicked = 1; }}});
    bar.view();
    EXPECT_EQ(bar.findChild<QPushButton*>("destination_0"), nullptr);
    bar.findChild<QPushButton*>("destination_1")->click();
    EXPECT_EQ(clicked, 1);
}

TEST_F(WindowShellTest, HeaderKeepsTheSpinnerLastAndOnlyOnce) {
    auto w = make_window();
    auto* spinner = w->progressbar().open_button();
    auto* action = new QPushButton("Refresh");
    // The spinner is already in this list, so the order stays as given and it is not added a
    // second time.
    w->header().set_params({.title = "T", .actions = std::vector<QWidget*>{spinner, action}});
    w->header().view();
    EXPECT_EQ(w->header().actions(), (std::vector<QWidget*>{spinner, action}));

    // Left out this time, the spinner is appended after the given actions. The same action button
    // is passed again, so it has to survive the redraw in between.
    w->header().set_params({.title = "T", .actions = std::vector<QWidget*>{action}});
    w->header().view();
    EXPECT_EQ(w->header().actions(), (std::vector<QWidget*>{action, spinner}));
}

TEST_F(WindowShellTest, HeaderCallsResetWhatTheyLeaveOut) {
    auto w = make_window();
    w->header().set_params({.title = "Version", .show_back_btn = true});
    w->header().view();
    ASSERT_NE(w->header().findChild<QToolButton*>("header_back"), nullptr);
    w->header().findChild<QToolButton*>("header_back")->click();
    pump();
    EXPECT_EQ(page_name(*w), "page_home");

    // Each call replaces the whole set of parameters: the back button is not mentioned here and
    // therefore goes, instead of staying from the call before.
    w->header().set_params({.title = "Only a title"});
    w->header().view();
    pump();
    EXPECT_FALSE(w->header().show_back_btn());
    EXPECT_EQ(w->header().findChild<QToolButton*>("header_back"), nullptr);
}

TEST_F(WindowShellTest, SpinnerSurvivesPageSwitchesWithItsVisibility) {
    auto w = make_window();
    w->progressbar().show("Working");
    pump(30);
    destination(*w, 2)->click();
    pump();
    auto* spinner = w->progressbar().open_button();
    EXPECT_TRUE(spinner->isVisible());
    // The header is redrawn for the new page, so the spinner must end up inside it again, not just
    // stay visible.
    EXPECT_TRUE(w->header().isAncestorOf(spinner));
}

// The sheet stands on the window's lower edge; notices float above it while it is up, and above
// the footer once it is gone.
TEST_F(WindowShellTest, NoticesFloatAboveTheProgressSheet) {
    auto window = make_window();
    window->progressbar().show("Downloading", 1, 4);
    QWidget* sheet = window->progressbar().bottom_sheet();
    ASSERT_TRUE(pump_until([&] { return sheet->isVisible(); }));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the added 1.
    EXPECT_EQ(sheet->geometry().bottom() + 1, window->height());
    EXPECT_EQ(sheet->geometry().center().x(), window->rect().center().x());

    window->alert().show_alert("Saved");
    SnackBar* notice = nullptr;
    // Keeps the pointer it finds, because the same notice is measured again after the sheet has
    // gone.
    ASSERT_TRUE(pump_until([&] { return (notice = window->findChild<SnackBar*>()) != nullptr; }));
    EXPECT_LT(notice->geometry().bottom(), sheet->geometry().top());

    window->progressbar().hide();
    pump();
    EXPECT_FALSE(sheet->isVisible());
    const int footer = static_cast<int>(Theme::number("footer_height"));
    // The notice already on screen moves down, to 8 pixels above the footer. With a footer of 50
    // and a window 720 high, its lower edge is at 662.
    EXPECT_EQ(notice->geometry().bottom() + 1, window->height() - footer - 8);
}

TEST_F(WindowShellTest, EnterOnAFocusedSideBarEntryShowsItsPage) {
    auto window = make_window();
    QPushButton* versions = destination(*window, 1);
    versions->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to the button, so the key arrives even if the offscreen window was never made
    // active.
    QCoreApplication::sendEvent(versions, &enter);
    pump();
    EXPECT_EQ(window->navigation().selected_index(), 1);
    EXPECT_EQ(page_name(*window), "page_layers");
}

TEST(WindowPlacement, TheWindowShrinksToTheFreeAreaOnlyWhereItMust) {
    EXPECT_EQ(fitted_size({1280, 720}, {1920, 1040}), QSize(1280, 720));
    EXPECT_EQ(fitted_size({1280, 720}, {1366, 728}), QSize(1280, 720));
    // Width and height are cut separately: 1280 fits into 1366 and stays, while 720 is cut to 704.
    EXPECT_EQ(fitted_size({1280, 720}, {1366, 704}), QSize(1280, 704));
    EXPECT_EQ(fitted_size({1280, 720}, {1024, 600}), QSize(1024, 600));
    // Without a known free area there is nothing to fit to, and the wanted size is returned
    // unchanged.
    EXPECT_EQ(fitted_size({1280, 720}, {}), QSize(1280, 720));
}

TEST(WindowPlacement, AStoredPlaceIsKeptWhileItsTopEdgeIsOnAScreen) {
    const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1024, 600)};
    const QRect primary = areas[0];
    const QSize design(1280, 720);
    const QSize minimum(960, 540);
    // The design size in the middle of the primary area: (1920 - 1280) / 2 = 320 and (1040 - 720)
    // / 2 = 160.
    const QRect centred(320, 160, 1280, 720);
    struct Case {
        std::optional<QRect> stored;
        QRect expected;
    };
    // Size is settled before position. The 1280x720 window at 2000,10 is first cut to 1024x600 and
    // then has to start at 1920,0 to fit. The one at x 1800 goes to 1920 - 1000 = 920 on the first
    // screen, where its top left corner is, although 880 of its 1000 columns lie on the second. At
    // y -590 a height of 600 leaves 10 rows visible, but the top edge, by which a window is
    // dragged, is out of reach.
    const Case cases[] = {
        {std::nullopt, centred},
        {QRect(100, 50, 1000, 600), QRect(100, 50, 1000, 600)},
        // On the second screen, cut to its size.
        {QRect(2000, 10, 1280, 720), QRect(1920, 0, 1024, 600)},
        // Below the minimum: grown to it.
        {QRect(100, 50, 300, 200), QRect(100, 50, 960, 540)},
        // Hanging over the right edge: moved back whole.
        {QRect(1800, 100, 1000, 600), QRect(920, 100, 1000, 600)},
        // Off every screen, or only its bottom on one: centred on the primary screen.
        {QRect(-5000, -5000, 1000, 600), centred},
        {QRect(100, -590, 1000, 600), centred},
        {QRect(0, 0, 0, 0), centred},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placed_geometry(c.stored, design, minimum, areas, primary), c.expected)
            << (c.stored ? c.stored->x() : -1) << "," << (c.stored ? c.stored->y() : -1);
    }
    // With nothing stored the design size is still cut to a small screen, here to all of it.
    EXPECT_EQ(placed_geometry(std::nullopt, design, minimum, {QRect(0, 0, 1024, 600)}, QRect(0, 0, 1024, 600)),
              QRect(0, 0, 1024, 600));
}

TEST(FooterCentre, ModeFollowsWhatWasGiven) {
    struct Case {
        FooterParams params;
        std::optional<QString> mode;
    };
    // An empty text or icon counts as not given. With both present the text wins unless the mode
    // asks for the button, and an unknown mode with no content gives no centre.
    const Case cases[] = {
        {{}, std::nullopt},
        {{.center_text = CenterText{""}}, std::nullopt},
        {{.center_text = CenterText{"3 mods"}}, QString("text")},
        {{.center_btn = CenterButton{"add"}}, QString("button")},
        {{.center_btn = CenterButton{"add"}, .center_text = CenterText{"x"}}, QString("text")},
        {{.center_btn = CenterButton{"add"}, .center_text = CenterText{"x"}, .center_mode = "button"}, QString("button")},
        {{.center_btn = CenterButton{""}}, std::nullopt},
        {{.center_mode = "other"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_center_mode(c.params), c.mode);
}

TEST_F(WindowShellTest, FooterDrawsSideButtonsAndTheCentre) {
    auto w = make_window();
    int centre_clicks = 0;
    w->footer().set_params({.center_btn = CenterButton{"add", [&] { ++centre_clicks; }}, .left_btn = true,
                            .right_btn = true});
    w->footer().view();
    w->footer().findChild<QPushButton*>("footer_center")->click();
    EXPECT_EQ(centre_clicks, 1);
    EXPECT_EQ(w->footer().findChild<QPushButton*>("footer_left")->toolTip(), "[settings_title]");
    // The right button got no action from the test, so the page it opens comes from the footer's
    // own default.
    w->footer().findChild<QPushButton*>("footer_right")->click();
    pump();
    EXPECT_EQ(page_name(*w), "page_supervised_user_circle");

    // Neither side button is named, so both are off again, and asking for text mode does not draw
    // a label for an empty text.
    w->footer().set_params({.center_text = CenterText{""}, .center_mode = "text"});
    w->footer().view();
    EXPECT_EQ(w->footer().findChild<QLabel*>("footer_center_text"), nullptr);
    EXPECT_EQ(w->footer().findChild<QPushButton*>("footer_left"), nullptr);
}

}  // namespace
}  // namespace quelt
