#include "app/app.h"

#include <QPointer>
#include <QTimer>
#include <atomic>

#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/startup_rules.h"
#include "app/window_place.h"
#include "engine/auth/auth.h"
#include "engine/settings/config.h"
#include "engine/settings/translator.h"
#include "base/log/logger.h"
#include "ui/background_work.h"
#include "ui/gui_thread.h"
#include "ui/sign_in/window_sign_in_prompts.h"
#include "ui/card/version_card.h"
#include "ui/game_output/game_run_actions.h"
#include "ui/game_runs_watch.h"

namespace quelt {

namespace {

constexpr int UPDATE_CHECK_DELAY_MS = 2000;

std::atomic<App*> live_app{nullptr};

App::UpdateCheck& update_check() {
    static App::UpdateCheck check;
    return check;
}

std::mutex sign_in_runner_mutex;
std::filesystem::path& sign_in_runner() {
    static std::filesystem::path program;
    return program;
}

}  // namespace

App::App(MainWindow& page, StartMode mode) : page_(page), mode_(mode) {
    game_runs_ = std::make_unique<GameRunsWatch>();
    QObject::connect(game_runs_.get(), &GameRunsWatch::ended, [this](const GameRunEnd& end) {
        if (App::instance() == this) show_game_end(*this, end, &page_);
    });
    build();
    // The settings of whichever run is live when the window closes, a restart's included.
    keep_window_place(&page_, {WINDOW_WIDTH, WINDOW_HEIGHT}, [] {
        auto* core = AppCore::instance();
        return core ? &core->config() : nullptr;
    });
}

App::~App() {
    game_runs_.reset();
    // The window's ports die with it; workers still running (an install, a start) must not reach them.
    if (core_) core_->detach_ports();
    // Pages hold this run as their context: they go with it, so a worker that ends later finds
    // its page gone instead of a page whose context is freed.
    page_.drop_page();
    App* self = this;
    live_app.compare_exchange_strong(self, nullptr);
}

App* App::instance() { return live_app.load(); }

void App::set_update_check(UpdateCheck check) { update_check() = std::move(check); }

void App::set_sign_in_runner(std::filesystem::path program) {
    std::lock_guard lock(sign_in_runner_mutex);
    sign_in_runner() = std::move(program);
}

void App::profile_changed() {
    page_.header().view();
    page_.navigation().view();
}

void App::build() {
    live_app.store(this);
    // A worker of the previous run may outlive the window too: it reports to nothing from now on.
    if (core_) core_->detach_ports();
    // Paths, caches, settings, translations, profiles and the catalogue, in that order. A
    // worker of the previous run may still hold the old hub; it lets go when it ends.
    core_ = std::make_shared<AppCore>(AppPorts{
        .progressbar = &page_.progressbar(),
        .alert = &page_.alert(),
        .install_session = &page_.install_session(),
        .window = this,
    });
    // Each run reads the language again: Qt's file pickers and standard buttons follow it too.
    follow_language_in_qt(core_->config().get_text("lang", DEFAULT_LANG));
    // Set before the first page, so the home page asks no server for its pack list.
    core_->set_offline(mode_ == StartMode::Offline);
    core_->auth().set_prompts(std::make_shared<WindowSignInPrompts>(core_->texts(), page_.alert(), &page_));
    {
        std::lock_guard lock(sign_in_runner_mutex);
        core_->auth().set_runner_program(sign_in_runner());
    }
    version_card_ = std::make_unique<VersionCard>();
    java_versions_ = std::make_shared<JavaVersions>();
    page_.set_page_context(this);
    set_background_error_sink([this](const std::string& message) {
        if (App::instance() == this) page_.alert().show_alert(message);
    });
    page_.show({PageId::Home});
    initialize_app_variables();
    start_token_warm_up();
    schedule_update_check();
}

void App::run() { page_.update(); }

void App::restart() {
    build();
    run();
}

void App::stop() {
    QPointer<MainWindow> window(&page_);
    post_to_gui([window] {
        if (window) window->close();
    });
}

std::string App::trans(const std::string& key, const NamedValues& values) const { return core_->trans(key, values); }

Header& App::header() { return page_.header(); }
Footer& App::footer() { return page_.footer(); }

void App::show_page(QWidget* page) { page_.show_page(page); }
void App::open_page(const PageRequest& request) { page_.show(request); }
ProgressOverlay& App::progressbar() { return page_.progressbar(); }
Alert& App::alert() { return page_.alert(); }

void App::open_install_session() { core_->open_install_session(); }
void App::close_install_session() { core_->close_install_session(); }
bool App::is_install_session() const { return core_->is_install_session(); }

void App::JavaVersions::set(JavaList value) {
    auto fresh = std::make_shared<const JavaList>(std::move(value));
    std::lock_guard lock(mutex);
    list = std::move(fresh);
}

void App::initialize_app_variables() {
    JavaList list = java_list_from_json(core_->config().get("java_versions"));
    const bool due = java_scan_due(list, last_java_scan(core_->config().get("java_versions_last_scan", 0)),
                                   seconds_since_epoch());
    java_versions_->set(std::move(list));
    if (!due) return;
    // The scan walks the disk and runs every java it finds: never on the GUI thread.
    run_in_background(&page_, [core = core_, target = java_versions_] { refresh_java(*core, *target); });
}

void App::_refresh_java_versions() { refresh_java(*core_, *java_versions_); }

void App::refresh_java(AppCore& core, JavaVersions& target) {
    JavaList found;
    try {
        found = UtilService::instance().get_all_java();
    } catch (const std::exception& error) {
        Logger::debug(std::string("Java versions scan failed: ") + error.what());
        return;
    }
    core.config().update(json{{"java_versions", java_list_to_json(found)},
                              {"java_versions_last_scan", seconds_since_epoch()}});
    target.set(std::move(found));
}

JavaList App::java_versions() const {
    std::lock_guard lock(java_versions_->mutex);
    return *java_versions_->list;
}

void App::start_token_warm_up() {
    if (core_->is_offline()) return;
    // Refreshes the default account's tokens ahead of the first launch; the answer is not needed.
    run_in_background(&page_, [core = core_] {
        try {
            (void)core->get_default_profile_data();
        } catch (const std::exception& error) {
            Logger::debug(std::string("Token warm-up failed: ") + error.what());
        }
    });
}

void App::schedule_update_check() {
    update_check_scheduled_ = !core_->is_offline() && should_check_updates(core_->config());
    if (!update_check_scheduled_) return;
    QPointer<MainWindow> window(&page_);
    QTimer::singleShot(UPDATE_CHECK_DELAY_MS, &page_, [this, window] {
        if (!window || App::instance() != this) return;
        if (auto& check = update_check()) check(*this);
    });
}

}  // namespace quelt
