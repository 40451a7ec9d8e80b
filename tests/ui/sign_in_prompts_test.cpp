// The window's sign-in prompts answer with what really happened on the GUI thread: a device-code
// dialog that could not come up is reported, so the sign-in shows its notice instead of leaving
// the player waiting in front of nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <future>

#include "ui/kit/text_field.h"
#include "ui/shell/alert.h"
#include "ui/sign_in/device_code_dialog.h"
#include "ui/sign_in/window_sign_in_prompts.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

DeviceCodeDialog* shown_dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<DeviceCodeDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// Asks from a worker, as the sign-in does, while the GUI thread runs its loop.
bool open_from_worker(WindowSignInPrompts& prompts) {
    auto answer = std::async(std::launch::async, [&] {
        return prompts.open_device_code_dialog({"QL100001", "https://example.invalid/link?otc=QL100001", [] {}});
    });
    test::pump_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    return answer.get();
}

TEST(WindowSignInPrompts, TheDialogIsReportedOpenOnlyWhenItIsUp) {
    test::ui_app();
    test::KeyTexts texts;
    QWidget window;
    window.resize(800, 600);
    window.show();
    Alert alert(texts);
    WindowSignInPrompts prompts(texts, alert, &window);

    // The alert service is not on a window yet: no dialog can be shown, and the flow hears it.
    EXPECT_FALSE(open_from_worker(prompts));
    test::pump();
    EXPECT_EQ(shown_dialog(), nullptr);

    alert.attach(&window);
    EXPECT_TRUE(open_from_worker(prompts));
    ASSERT_NE(shown_dialog(), nullptr);
    EXPECT_EQ(shown_dialog()->code_field()->value(), QStringLiteral("QL100001"));
    prompts.close_device_code_dialog();
    EXPECT_TRUE(test::pump_until([] { return shown_dialog() == nullptr; }));
}

}  // namespace
}  // namespace quelt
