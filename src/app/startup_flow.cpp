#include "app/startup_flow.h"

#include <QTimer>

#include "app/app_texts.h"
#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "app/offline_window.h"
#include "base/log/logger.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"

namespace quelt {

StartupFlow::StartupFlow() = default;

StartupFlow::~StartupFlow() {
    app_.reset();
    window_.reset();
}

void StartupFlow::begin(bool online) {
    if (online) {
        Logger::info("Internet connection available, starting app");
        open_window(StartMode::Online);
        return;
    }
    Logger::warning("No internet connection detected");
    texts_ = std::make_unique<AppTexts>();
    offline_ = std::make_unique<OfflineWindow>(*texts_);
    QObject::connect(offline_.get(), &OfflineWindow::continue_offline, offline_.get(), [this] {
        // The notice's own click is still being delivered: it goes once that is over.
        QTimer::singleShot(0, [this] { continue_offline(); });
    });
    offline_->show();
}

void StartupFlow::continue_offline() {
    if (window_) return;
    Logger::info("Continuing without an internet connection");
    open_window(StartMode::Offline);
    if (offline_) offline_->hide();
    offline_.reset();
}

void StartupFlow::open_window(StartMode mode) {
    if (!texts_) texts_ = std::make_unique<AppTexts>();
    // The shell only shows the default profile: the store's record, never a token refresh (which
    // would reach the network from the GUI thread).
    window_ = std::make_unique<MainWindow>(*texts_, [] {
        auto* core = AppCore::instance();
        return core ? core->profiles().get_default_profile() : std::nullopt;
    });
    app_ = std::make_unique<App>(*window_, mode);
    FirstPaintProbe::watch(window_.get());
    window_->show();
    app_->run();
}

}  // namespace quelt
