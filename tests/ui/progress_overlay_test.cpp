#include <gtest/gtest.h>

#include <QToolButton>
#include <thread>

#include "ui/shell/progress_overlay.h"
#include "ui/shell/window_install_session.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;
using test::pump_until;

class ProgressOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ui_app();
        window.resize(1280, 720);
        window.show();
        overlay.attach(&window);
    }
    // Everything the overlay does runs queued on the GUI thread; let it run.
    void settle() { pump(30); }
    void dismiss_by_user() {
        overlay.bottom_sheet()->findChild<QToolButton*>("progress_sheet_close")->click();
    }

    // The application must exist before the first widget member.
    bool app_ready = (test::ui_app(), true);
    test::KeyTexts texts;
    QWidget window;
    ProgressOverlay overlay{texts};
};

struct State {
    bool sheet;
    bool button;
    bool closed_manually;
};

#define EXPECT_STATE(s)                                              \
    do {                                                             \
        EXPECT_EQ(overlay.is_sheet_open(), (s).sheet);               \
        EXPECT_EQ(overlay.is_button_shown(), (s).button);            \
        EXPECT_EQ(overlay.closed_manually(), (s).closed_manually);   \
        EXPECT_EQ(overlay.bottom_sheet()->isVisible(), (s).sheet);   \
    } while (0)

TEST_F(ProgressOverlayTest, WalksThroughItsStates) {
    const State idle{false, false, false}, showing{true, true, false}, collapsed{false, true, true},
        hidden{false, false, true};
    EXPECT_STATE(idle);

    overlay.show("Downloading", 10, 100);
    settle();
    EXPECT_STATE(showing);

    dismiss_by_user();
    settle();
    EXPECT_STATE(collapsed);

    overlay.show("Still downloading", 60, 100);
    settle();
    EXPECT_STATE(collapsed);
    EXPECT_EQ(overlay.status_text(), "Still downloading");
    EXPECT_NEAR(overlay.bar_value(), 0.6, 1e-9);

    overlay.open_button()->click();
    settle();
    EXPECT_STATE(showing);

    overlay.hide();
    settle();
    EXPECT_STATE(hidden);

    // The next operation shows itself again: closing a sheet lasts for its own operation only.
    overlay.show("Again");
    settle();
    EXPECT_STATE(showing);
}

TEST_F(ProgressOverlayTest, BarIsProgressOverMaximumWithAFloorOfOne) {
    overlay.show("a", 50, 100);
    settle();
    EXPECT_NEAR(overlay.bar_value(), 0.5, 1e-9);
    overlay.show("status alone");
    settle();
    EXPECT_EQ(overlay.bar_value(), 0);
    overlay.update_progress(0.5, 0);
    settle();
    EXPECT_NEAR(overlay.bar_value(), 0.5, 1e-9);
    EXPECT_EQ(overlay.status_text(), "status alone");
}

TEST_F(ProgressOverlayTest, CompletionFillsTheBarAndHidesTwoSecondsLater) {
    overlay.show("Installing", 3, 10);
    overlay.installation_complete(std::string());
    settle();
    EXPECT_EQ(overlay.status_text(), "[installation_complete]");
    EXPECT_EQ(overlay.bar_value(), 1);
    EXPECT_TRUE(overlay.is_sheet_open());

    EXPECT_TRUE(pump_until([&] { return !overlay.is_button_shown(); }, PROGRESS_CLOSE_DELAY_MS + 1000));
    EXPECT_FALSE(overlay.is_sheet_open());
    overlay.show("Next");
    settle();
    EXPECT_TRUE(overlay.is_sheet_open());
    EXPECT_TRUE(overlay.is_button_shown());
}

// Every operation tells its end once, in words, unless its own code said something as it ended;
// while it runs the header's button names it with its progress.
TEST_F(ProgressOverlayTest, EachOperationEndsWithOneWordAndNamesItselfWhileRunning) {
    std::vector<QString> words;
    QObject::connect(&overlay, &ProgressOverlay::finished_word, [&words](const QString& text) { words.push_back(text); });
    const auto wait_word = [&] { pump(PROGRESS_WORD_DELAY_MS + 200); };

    // The user closed the first operation's sheet; its end is told all the same, with the caller's
    // message rather than the session's plain "complete" that came first.
    WindowInstallSession session(overlay);
    session.open();
    overlay.show("Installing Fabric 1.20.1", 45, 100);
    settle();
    EXPECT_EQ(overlay.open_button()->label(), "Installing Fabric 1.20.1 · 45%");
    dismiss_by_user();
    session.close();
    overlay.installation_complete(std::string("Fabric 1.20.1 installed"));
    wait_word();
    EXPECT_EQ(words, std::vector<QString>{"Fabric 1.20.1 installed"});

    // The next operation opens its sheet again; the caller's own warning is its word.
    overlay.show("Copying");
    settle();
    EXPECT_TRUE(overlay.is_sheet_open());
    overlay.note_alert_shown();
    overlay.installation_complete(std::string("Copy failed: disk full"));
    wait_word();
    EXPECT_EQ(words.size(), 1u);

    // A session closed around work that showed nothing says nothing.
    session.open();
    session.close();
    wait_word();
    EXPECT_EQ(words.size(), 1u);

    // Without a message the plain completion text is the word.
    overlay.show("Installing a mod");
    overlay.installation_complete();
    wait_word();
    EXPECT_EQ(words.back(), "[installation_complete]");
    EXPECT_EQ(words.size(), 2u);
}

TEST_F(ProgressOverlayTest, CallsFromWorkersKeepTheirOrder) {
    std::thread worker([&] {
        for (int i = 1; i <= 50; ++i) overlay.show("step " + std::to_string(i), i, 50);
        overlay.installation_complete(std::string("Done"), false);
    });
    worker.join();
    settle();
    EXPECT_EQ(overlay.status_text(), "Done");
    EXPECT_EQ(overlay.bar_value(), 1);
}

TEST_F(ProgressOverlayTest, ClosingTheInstallSessionCompletesTheOverlay) {
    WindowInstallSession session(overlay);
    EXPECT_FALSE(session.is_open());
    session.open();
    EXPECT_TRUE(session.is_open());
    overlay.show("Installing", 5, 10);
    session.close();
    EXPECT_FALSE(session.is_open());
    settle();
    EXPECT_EQ(overlay.status_text(), "[installation_complete]");
}

TEST(ProgressOverlayWithoutWindow, SkipsOpeningButKeepsItsState) {
    test::ui_app();
    test::KeyTexts texts;
    ProgressOverlay overlay(texts);
    overlay.show("No window", 1, 2);
    pump(30);
    EXPECT_FALSE(overlay.is_sheet_open());
    EXPECT_TRUE(overlay.is_button_shown());
    EXPECT_EQ(overlay.status_text(), "No window");
}

}  // namespace
}  // namespace quelt
