#pragma once
// Shared set-up of the widget tests: one QApplication for the program (offscreen), the shipped
// icon font and style sheet, and small helpers to let queued GUI work run.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>

#include "base/text_lookup.h"
#include "engine/settings/util_service.h"
#include "ui/theme/theme.h"
#include "ui/icons.h"

namespace quelt::test {

inline QApplication& ui_app() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        UtilService::instance().set_resource_dir(std::string(QUELT_ASSETS_DIR) + "/..");
        load_icon_font();
        Theme::apply_to(*made);
        return made;
    }();
    return *app;
}

// Runs the event loop for `ms` milliseconds.
inline void pump(int ms = 20) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `timeout_ms` passed; returns `done()`.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout_ms) pump(10);
    return done();
}

// Texts as "[key]" so a test sees which key was used.
class KeyTexts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues& = {}) const override { return "[" + key + "]"; }
};

}  // namespace quelt::test
