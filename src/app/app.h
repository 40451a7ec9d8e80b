#pragma once
// The application object: owns one run of the launcher on the window (settings, catalogue,
// profiles and translations through AppCore, the card factory, the Java list) and the page
// switching. main builds the window, then App app(window); app.run(). restart() builds a new
// run on the same window; stop() closes it. Pages reach it through the page context it implements.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/session/app_core.h"
#include "engine/context/window_control.h"
#include "ui/page_context.h"
#include "engine/settings/util_service.h"

class QWidget;

namespace quelt {

class GameRunsWatch;
class MainWindow;
class VersionCard;

// Online: the usual run. Offline: the player went on without the internet at start, so nothing
// reaches for it by itself: no pack list, no update check, no token refresh.
enum class StartMode { Online, Offline };

class App : public WindowControl, public PageContext {
public:
    // The update check of the self-updater, scheduled 2 s after start-up when the settings allow.
    // main sets the self-updater's check (app/self_update.h); unset, nothing is checked.
    using UpdateCheck = std::function<void(App&)>;

    explicit App(MainWindow& page, StartMode mode = StartMode::Online);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* instance();

    void run();
    void restart() override;
    // Closes the window; callable from any thread.
    void stop() override;
    std::string trans(const std::string& key, const NamedValues& values = {}) const override;

    void show_page(QWidget* page);
    void open_page(const PageRequest& request) override;

    void open_install_session();
    void close_install_session();
    bool is_install_session() const;

    // Reloads the stored Java list and starts a background scan when it is missing or stale.
    void initialize_app_variables();
    // Scans for Java on the calling thread; a failed scan keeps the old list.
    void _refresh_java_versions();
    JavaList java_versions() const override;

    AppCore& core() override { return *core_; }
    // Shared so workers started by this run keep it alive past a restart or the window's end.
    std::shared_ptr<AppCore> core_handle() const override { return core_; }
    MainWindow& page() { return page_; }
    VersionCard& version_card() override { return *version_card_; }
    Header& header() override;
    Footer& footer() override;
    ProgressOverlay& progressbar() override;
    Alert& alert() override;

    static void set_update_check(UpdateCheck check);
    // The program that runs the sign-in window (queltlauncher-signin beside this executable);
    // kept across restarts. Empty or missing: sign-in goes straight to the device code.
    static void set_sign_in_runner(std::filesystem::path program);
    // The header and the side bar show the default profile anew.
    void profile_changed() override;
    // True when this run scheduled the start-up update check.
    bool update_check_scheduled() const { return update_check_scheduled_; }

private:
    void build();
    void start_token_warm_up();
    void schedule_update_check();

    MainWindow& page_;
    StartMode mode_;
    std::shared_ptr<AppCore> core_;
    std::unique_ptr<VersionCard> version_card_;
    // Shared with the scan worker, which may outlive this object at exit.
    struct JavaVersions {
        std::mutex mutex;
        std::shared_ptr<const JavaList> list = std::make_shared<const JavaList>();
        void set(JavaList value);
    };
    static void refresh_java(AppCore& core, JavaVersions& target);

    std::shared_ptr<JavaVersions> java_versions_ = std::make_shared<JavaVersions>();
    // Tells the player when a game of this launcher ended with an error; lives across restarts.
    std::unique_ptr<GameRunsWatch> game_runs_;
    bool update_check_scheduled_ = false;
};

}  // namespace quelt
