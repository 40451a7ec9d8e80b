#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <exception>
#include <mutex>

#include "base/log/logger.h"

namespace quelt {

namespace {

// The receiver must live in the GUI thread so queued calls run there. It is made again when a
// new application object replaced the one it belonged to (tests build more than one).
QObject* receiver() {
    static std::mutex mutex;
    static QPointer<QObject> object;
    static QCoreApplication* owner = nullptr;
    std::lock_guard lock(mutex);
    auto* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (!object || owner != app) {
        auto* fresh = new QObject;
        fresh->moveToThread(app->thread());
        fresh->setParent(app);
        object = fresh;
        owner = app;
    }
    return object.data();
}

}  // namespace

void post_to_gui(std::function<void()> work) {
    auto* target = receiver();
    if (!target) {
        Logger::debug("GUI work skipped: no application");
        return;
    }
    // Always queued, also from the GUI thread, so a call never overtakes an earlier one.
    QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

bool guarded(const std::string& what, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        Logger::debug(what + " skipped: " + e.what());
    } catch (...) {
        Logger::debug(what + " skipped: unknown error");
    }
    return false;
}

}  // namespace quelt
