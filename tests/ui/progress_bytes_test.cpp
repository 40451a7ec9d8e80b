#include <gtest/gtest.h>

#include "support/lang_texts.h"
#include "ui/shell/progress_overlay.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;

// While bytes are reported the bar follows them and a second line tells amount and speed; file
// counts do not move the bar meanwhile, and the next step or the end takes the line away.
TEST(ProgressBytes, TheBarFollowsTheDataAndASecondLineTellsAmountAndSpeed) {
    test::ui_app();
    const test::LangTexts texts("en_US");
    QWidget window;
    window.resize(1280, 720);
    window.show();
    ProgressOverlay overlay(texts);
    overlay.attach(&window);

    overlay.show("Download 1.20.1", 0, 100);
    overlay.update_bytes(1024 * 1024, 4 * 1024 * 1024);
    pump(30);
    EXPECT_DOUBLE_EQ(overlay.bar_value(), 0.25);
    EXPECT_EQ(overlay.status_text(), "Download 1.20.1");  // the status stays as it was
    EXPECT_TRUE(overlay.detail_text().startsWith("1.0 MB of 4.0 MB")) << overlay.detail_text().toStdString();

    overlay.update_progress(90, 100);  // a file count: the bar keeps following the bytes
    pump(300);
    overlay.update_bytes(3 * 1024 * 1024, 4 * 1024 * 1024);
    pump(30);
    EXPECT_DOUBLE_EQ(overlay.bar_value(), 0.75);
    EXPECT_TRUE(overlay.detail_text().contains("/s")) << overlay.detail_text().toStdString();

    overlay.show("Install natives", 1, 4);
    pump(30);
    EXPECT_TRUE(overlay.detail_text().isEmpty());
    overlay.update_progress(2, 4);
    pump(30);
    EXPECT_DOUBLE_EQ(overlay.bar_value(), 0.5);

    overlay.update_bytes(10, 20);
    overlay.installation_complete(std::nullopt, false);
    pump(30);
    EXPECT_TRUE(overlay.detail_text().isEmpty());
    EXPECT_DOUBLE_EQ(overlay.bar_value(), 1.0);
}

}  // namespace
}  // namespace quelt
