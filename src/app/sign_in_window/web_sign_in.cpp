#include "app/sign_in_window/web_sign_in.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineNewWindowRequest>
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
    // redirect page is never loaded, and the page itself never leaves the sign-in hosts. Frames
    // inside it (a puzzle to prove a person is there) go where the page sends them.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (auth::is_desktop_redirect(address.toStdString())) {
            if (state_.offer(address)) finish_();
            return false;
        }
        if (!main_frame) return true;
        return follow(url, type == NavigationTypeLinkClicked);
    }

public:
    // True when the window itself may show `url`; a link out opens in the system browser.
    static bool follow(const QUrl& url, bool followed_link) {
        switch (auth::sign_in_navigation(url.toString(QUrl::FullyEncoded).toStdString(), followed_link)) {
            case auth::SignInNavigation::stay:
                return true;
            case auth::SignInNavigation::open_outside:
                QDesktopServices::openUrl(url);
                return false;
            case auth::SignInNavigation::refuse:
                break;
        }
        qWarning("The sign-in window stays on the sign-in pages; a navigation elsewhere was refused");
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
    // The window has one page: what a page would open in another window (terms, help) goes to
    // the system browser when the user asked for it, or nowhere.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, view, [](QWebEngineNewWindowRequest& request) {
        if (SignInPage::follow(request.requestedUrl(), request.isUserInitiated()))
            QDesktopServices::openUrl(request.requestedUrl());
    });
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
