#pragma once
// What the process shows once the connectivity check has answered: the window on a run, or the
// "No Internet Connection" notice, from which the player may go on offline with the versions
// already installed. StartupFlow flow; flow.begin(online); then the event loop.
#include <memory>

#include "app/app.h"

namespace quelt {

class AppTexts;
class MainWindow;
class OfflineWindow;

class StartupFlow {
public:
    StartupFlow();
    ~StartupFlow();
    StartupFlow(const StartupFlow&) = delete;
    StartupFlow& operator=(const StartupFlow&) = delete;

    void begin(bool online);
    // The notice's "continue offline": the notice goes, the window opens without the network.
    void continue_offline();

    OfflineWindow* offline_window() const { return offline_.get(); }
    MainWindow* window() const { return window_.get(); }
    App* app() const { return app_.get(); }

private:
    void open_window(StartMode mode);

    std::unique_ptr<OfflineWindow> offline_;
    std::unique_ptr<AppTexts> texts_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<App> app_;  // after the window: it goes first
};

}  // namespace quelt
