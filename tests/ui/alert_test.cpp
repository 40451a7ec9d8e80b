/*
 * Puts warnings, notices and confirmations on a real window and checks what appears. Requests go
 * in through show_alert() and show_confirm(), the event loop is pumped, and the widget that
 * Alert::shown reports lands in `shown`, where the checks pick it up by index. Waiting on the size
 * of `shown` is what separates asking for a dialog from looking at it. The last test has no window
 * attached and reads the log instead.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <thread>

#include "base/log/logger.h"
#include "support/temp_dir.h"
#include "ui/shell/alert.h"
#include "ui/shell/snack_bar.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;
using test::pump_until;

// Members are destroyed in reverse order, so alert goes before the window it is attached to and
// the texts it was built from.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ui_app();
        window.resize(1280, 720);
        window.show();
        alert.attach(&window);
        QObject::connect(&alert, &Alert::shown, [this](QWidget* w) { shown.push_back(w); });
    }
    void TearDown() override {
        // Dialogs a test left up are deleted here, while the window and alert members still exist,
        // so they do not carry over into the next test.
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w)) delete d;
    }

    // The application must exist before the first widget member.
    bool app_ready = (test::ui_app(), true);
    test::KeyTexts texts;
    QWidget window;
    Alert alert{texts};
    // QPointer goes null when its widget is deleted, so after a close a test can accept either
    // outcome, hidden or already gone.
    std::vector<QPointer<QWidget>> shown;
};

TEST_F(AlertTest, WarningsFromAWorkerAppearOnTheGuiThreadInOrder) {
    const auto gui = QThread::currentThread();
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) alert.show_alert("problem " + std::to_string(i), true);
    });
    // The join comes before any pumping, so show_alert() has to return without waiting for the GUI
    // thread; a call that blocked on it would hang here.
    worker.join();
    ASSERT_TRUE(pump_until([&] { return shown.size() == 5; }));
    for (int i = 0; i < 5; ++i) {
        auto* dialog = qobject_cast<WarningDialog*>(shown[i].data());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->thread(), gui);
        EXPECT_EQ(dialog->message(), QString("problem %1").arg(i));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
    }
    // Close closes that one dialog.
    shown[4]->findChild<QPushButton*>("warning_close")->click();
    pump();
    EXPECT_FALSE(shown[4] && shown[4]->isVisible());
    EXPECT_TRUE(shown[3]->isVisible());
}

TEST_F(AlertTest, WarningCarriesTheExtraActionBeforeClose) {
    int clicked = 0;
    alert.show_alert("with action", true, [&](QWidget* parent) {
        auto* b = new QPushButton("Open folder", parent);
        QObject::connect(b, &QPushButton::clicked, [&] { ++clicked; });
        return b;
    });
    ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
    // findChildren() follows the object tree, so the indexes check that the extra action comes
    // ahead of close.
    auto buttons = shown[0]->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Open folder");
    EXPECT_EQ(buttons[1]->text(), "[close]");
    buttons[0]->click();
    EXPECT_EQ(clicked, 1);
}

TEST_F(AlertTest, NoticeIsAPassingBarAboveTheFooter) {
    alert.show_alert("Saved");
    ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
    auto* notice = qobject_cast<SnackBar*>(shown[0].data());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), "Saved");
    EXPECT_EQ(notice->parentWidget(), &window);
    // The bar is a child of the window, so its geometry is in window coordinates: at a height of
    // 720 its bottom may be no lower than 670.
    EXPECT_LE(notice->geometry().bottom(), window.height() - 50);
    EXPECT_GE(notice->x(), 480);
}

TEST_F(AlertTest, ConfirmationAnswersAfterItClosed) {
    struct Case {
        const char* button;
        bool answer;
    };
    for (const auto& c : {Case{"confirm_yes", true}, Case{"confirm_no", false}}) {
        shown.clear();
        std::optional<bool> answer;
        // Starts as true so that a callback that never ran fails the check, just as the empty
        // `answer` does.
        bool was_open_at_answer = true;
        alert.show_confirm("Title", "Go on?", [&](bool yes) {
            answer = yes;
            was_open_at_answer = shown[0] && shown[0]->isVisible();
        });
        ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
        shown[0]->findChild<QPushButton*>(c.button)->click();
        pump();
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(was_open_at_answer);
    }
}

// Escape and the window's close answer "no"; Enter answers only the focused button, and the
// dialog opens with the focus on "no", so a stray Enter never says yes. One answer, always.
TEST_F(AlertTest, ConfirmationKeysAnswerNoUnlessYesIsChosen) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        bool answer;
    };
    // Sends a press, without a release, straight to the given widget. A widget that ignores it
    // passes it on to its parent, so a key sent to a button can still reach the dialog.
    auto key = [](QWidget* to, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    };
    const std::vector<Case> cases = {
        {"escape", [&](QDialog* d) { key(d, Qt::Key_Escape); }, false},
        {"close", [](QDialog* d) { d->close(); }, false},
        {"enter at once", [&](QDialog* d) { key(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Return); }, false},
        {"enter on yes", [&](QDialog* d) { key(d->findChild<QPushButton*>("confirm_yes"), Qt::Key_Return); }, true},
    };
    for (const auto& c : cases) {
        shown.clear();
        // A list rather than a flag, so a second answer from the same dialog shows up as a size of
        // 2.
        std::vector<bool> answers;
        alert.show_confirm("Title", "Go on?", [&](bool yes) { answers.push_back(yes); });
        ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
        auto* dialog = qobject_cast<QDialog*>(shown[0].data());
        // The focus widget belongs to the active window, so the dialog is activated and the loop
        // pumped before "enter at once" asks who has the focus.
        dialog->activateWindow();
        pump();
        c.act(dialog);
        pump();
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0], c.answer) << c.name;
        EXPECT_FALSE(shown[0] && shown[0]->isVisible()) << c.name;
    }
}

TEST_F(AlertTest, ModalDialogsDimTheWindowWhileTheyAreUp) {
    auto shade = [&] {
        // A missing layer and a hidden one both come back as null, so either counts as not dimmed.
        auto* layer = window.findChild<QWidget*>("dim_overlay");
        return layer && layer->isVisible() ? layer : nullptr;
    };
    EXPECT_EQ(shade(), nullptr);
    alert.show_alert("Careful", true);
    ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
    ASSERT_NE(shade(), nullptr);
    EXPECT_EQ(shade()->geometry(), window.rect());
    // The card's corners outside its radius are left clear, not painted square.
    auto* dialog = qobject_cast<QDialog*>(shown[0].data());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    // Positions are taken from the image, not the dialog, so a screen scale factor does not shift
    // them. The centre has to exceed 200 of 255, close to opaque.
    const QImage picture = dialog->grab().toImage();
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 200);
    dialog->findChild<QPushButton*>("warning_close")->click();
    ASSERT_TRUE(pump_until([&] { return shade() == nullptr; }));
}

// A warning over an open dialog takes the keyboard: Escape closes it alone, and the dialog below
// has its focus back. A notice raised meanwhile stays above the dimming.
TEST_F(AlertTest, EscapeClosesAWarningOverADialogAndFocusGoesBack) {
    alert.show_confirm("Title", "Go on?", [](bool) {});
    ASSERT_TRUE(pump_until([&] { return shown.size() == 1; }));
    auto* confirm = qobject_cast<QDialog*>(shown[0].data());
    // The focus must have settled on "no" before the warning goes up, or there would be nothing
    // definite for it to return to.
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == confirm->findChild<QPushButton*>("confirm_no"); }));
    alert.show_alert("Careful", true);
    alert.show_alert("Saved");
    ASSERT_TRUE(pump_until([&] { return shown.size() == 3; }));
    QPointer<QWidget> warning = shown[1];
    ASSERT_TRUE(pump_until([&] { return warning->isAncestorOf(QApplication::focusWidget()); }));
    pump();
    auto* notice = shown[2].data();
    // Sibling widgets are stacked in the order of children(), later ones on top, so a higher index
    // means the notice lies over that overlay.
    const auto stacked = window.children();
    for (auto* shade : window.findChildren<QWidget*>("dim_overlay")) {
        EXPECT_GT(stacked.indexOf(notice), stacked.indexOf(shade));
    }

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the focus widget, as a real key press would be, so it reaches the warning only
    // because the warning took the focus.
    QCoreApplication::sendEvent(QApplication::focusWidget(), &escape);
    ASSERT_TRUE(pump_until([&] { return !warning || !warning->isVisible(); }));
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(pump_until([&] { return QApplication::focusWidget() == confirm->findChild<QPushButton*>("confirm_no"); }));
}

TEST_F(AlertTest, NoticesStackWithoutCoveringEachOther) {
    int floor = 70;
    alert.set_floor([&] { return floor; });
    alert.show_alert("First");
    alert.show_alert("Second");
    ASSERT_TRUE(pump_until([&] { return shown.size() == 2; }));
    // bottom() is the last row inside the bar, hence the + 1 below. With a height of 720 and a
    // floor of 70 the newest bar ends at 720 - 70 - 8 = 642; with the floor at 200 it ends at 512.
    QWidget* first = shown[0];
    QWidget* second = shown[1];
    // The newest is lowest, just above the floor; the older one sits wholly above it.
    EXPECT_EQ(second->geometry().bottom() + 1, window.height() - floor - 8);
    EXPECT_LT(first->geometry().bottom(), second->geometry().top());
    // A higher floor (the progress sheet opening) lifts both.
    floor = 200;
    // The floor callback reads the variable by reference, so this call lays the bars out from the
    // new value.
    alert.place_notices();
    EXPECT_EQ(second->geometry().bottom() + 1, window.height() - floor - 8);
    EXPECT_LT(first->geometry().bottom(), second->geometry().top());
}

TEST(AlertWithoutWindow, LogsTheSkippedDialogAndGoesOn) {
    test::ui_app();
    test::TempDir dir;
    Logger::setup_for_places({dir.path()}, LogLevel::Debug);
    test::KeyTexts texts;
    Alert alert(texts);
    alert.show_alert("lost", true);
    alert.show_alert("lost too");
    // The loop runs before the logger is reset, so that lines written by queued calls still reach
    // the file.
    pump(50);
    Logger::reset_for_tests();
    const std::string log = test::read_text(dir.path() / "app.log");
    EXPECT_NE(log.find("Warning dialog open skipped: the control is not attached to a window"), std::string::npos);
    EXPECT_NE(log.find("Snackbar open skipped: the control is not attached to a window"), std::string::npos);
    EXPECT_NE(log.find("Alert update skipped:"), std::string::npos);
}

}  // namespace
}  // namespace quelt
