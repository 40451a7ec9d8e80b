#pragma once
// Driving the versions page the way a player does: open it, press a row's action, wait for the
// dialog that follows and press its buttons by name.
#include <gtest/gtest.h>

#include <QPushButton>
#include <string>

#include "../app_harness.h"
#include "pages/versions/versions_page.h"

namespace quelt::test {

inline VersionsPage* open_versions(AppHarness& harness) {
    harness.app->open_page({PageId::Versions});
    return qobject_cast<VersionsPage*>(harness.window->current_page());
}

// The button named `action` on the row of the version `key`, or null.
inline QPushButton* row_action(VersionsPage* page, const std::string& key, const char* action) {
    for (auto* button : page->findChildren<QPushButton*>(action))
        if (button->property("data").toString().toStdString() == key) return button;
    return nullptr;
}

// The last visible dialog of this kind in the window, once one shows (null if none does).
template <class Dialog>
Dialog* open_dialog(AppHarness& harness) {
    Dialog* found = nullptr;
    pump_until([&] {
        for (auto* dialog : harness.window->findChildren<Dialog*>())
            if (dialog->isVisible()) found = dialog;
        return found != nullptr;
    });
    return found;
}

inline void click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

}  // namespace quelt::test
