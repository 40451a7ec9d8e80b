#include "app/sign_in_window/web_sign_in.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <mutex>
#include <unistd.h>
#include <stdexcept>

#include "engine/auth/auth_constants.h"

namespace quelt {

namespace {

constexpr int WINDOW_WIDTH = 720;
constexpr int WINDOW_HEIGHT = 900;
constexpr int POLL_MS = 150;

// The result the watchers race to set: the first redirect wins, the others find it taken.
class RunnerState {
public:
    // True when `address` settled the result (and the window should close).
    bool offer(const QString& address) {
        const std::string text = address.trimmed().toStdString();
        if (text.empty() || !auth::is_desktop_redirect(text)) return false;
        const auto found = auth::result_of_redirect(text);
        if (!found) return false;
        std::lock_guard lock(mutex_);
        if (result_.status != "cancelled") return false;
        result_ = *found;
        return true;
    }
    auth::RunnerResult result() const {
        std::lock_guard lock(mutex_);
        return result_;
    }
    bool settled() const {
        std::lock_guard lock(mutex_);
        return result_.status != "cancelled";
    }

private:
    mutable std::mutex mutex_;
    auth::RunnerResult result_;
};

class SignInPage : public QWebEnginePage {
public:
    SignInPage(QWebEngineProfile* profile, RunnerState& state, std::function<void()> finish, QObject* parent)
        : QWebEnginePage(profile, parent), state_(state), finish_(std::move(finish)) {}

protected:
    // Every navigation, server redirects included, passes here before it starts: the desktop
    // redirect page is never loaded.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (!auth::is_desktop_redirect(address.toStdString())) return true;
        if (state_.offer(address)) finish_();
        return false;
    }

private:
    RunnerState& state_;
    std::function<void()> finish_;
};

}  // namespace

auth::RunnerResult run_web_sign_in(const std::string& address, const std::string& title) {
    // The browser's sandbox cannot work for root; for anyone else it stays on.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "queltlauncher-signin";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(true);

    RunnerState state;
    QWidget window;
    window.setWindowTitle(QString::fromStdString(title));
    window.resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

    // A profile without a storage name is off the record: no cookies or site data outlive the run.
    auto* profile = new QWebEngineProfile(&window);
    if (!profile->isOffTheRecord()) throw std::runtime_error("the browser profile is not private");
    QPointer<QWidget> window_guard(&window);
    auto finish = [window_guard] {
        QMetaObject::invokeMethod(qApp, [window_guard] {
            if (window_guard) window_guard->close();
        }, Qt::QueuedConnection);
    };
    auto* view = new QWebEngineView(&window);
    auto* page = new SignInPage(profile, state, finish, view);
    view->setPage(page);
    layout->addWidget(view);

    // A page that closes its own window ends the sign-in like the window's close button.
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, view, finish);
    QObject::connect(view, &QWebEngineView::urlChanged, view, [&state, finish](const QUrl& url) {
        if (state.offer(url.toString(QUrl::FullyEncoded))) finish();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, view, [&state, view, finish] {
        if (state.settled()) return;
        if (state.offer(view->url().toString(QUrl::FullyEncoded))) finish();
    });
    poll.start(POLL_MS);

    view->load(QUrl(QString::fromStdString(address)));
    window.show();
    application.exec();
    poll.stop();
    // The page (a child of the view) must go before its profile, which the window would delete first.
    delete view;
    return state.result();
}

}  // namespace quelt
