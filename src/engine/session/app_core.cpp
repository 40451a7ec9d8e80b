/*
 * Builds the objects of one run, publishes the hub through an atomic pointer and counts nested
 * install sessions. The settings feed the text lookup, both feed the profiles and the account
 * object, so the order of construction matters. Progress, alerts and the session flag all pass
 * through one port switch, and the session depth changes only under the session mutex.
 */
#include "engine/session/app_core.h"

#include <thread>

#include "engine/auth/auth.h"
#include "engine/install/launcher.h"
#include "engine/settings/open_folder.h"
#include "engine/settings/util_service.h"
#include "engine/catalogue/versions.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "engine/settings/translator.h"

namespace quelt {

std::atomic<AppCore*> AppCore::instance_{nullptr};

AppCore::AppCore(AppPorts ports)
    : ports_(std::make_unique<PortSwitch>(ports.progressbar, ports.alert, ports.install_session, ports.window)) {
    instance_.store(this);

    util::init();
    // A restart must not keep installers or texts built for the previous paths and settings.
    Launcher::use_context(this);
    Versions::reset_instance();
    Translator::reset_cache();

    config_ = std::make_unique<Config>();
    texts_ = std::make_unique<ConfigTextLookup>(*config_);
    // The folder service's own texts (a folder that is not there) follow this run's language.
    set_open_folder_language(config_->get_text("lang", DEFAULT_LANG));
    profiles_ = std::make_unique<Profiles>(*texts_);
    auth_ = std::make_unique<Auth>(*config_, *profiles_, *texts_, *ports_);
    Versions::instance();
}

AppCore::~AppCore() {
    Launcher::release_context(this);
    AppCore* self = this;
    // Cleared only while it still names this hub: if a newer hub was built before this one is
    // destroyed, the newer one stays reachable.
    instance_.compare_exchange_strong(self, nullptr);
}

AppCore* AppCore::instance() { return instance_.load(); }

Versions& AppCore::versions() { return Versions::instance(); }

ProgressSink& AppCore::progressbar() { return *ports_; }
Notifier& AppCore::alert() { return *ports_; }
void AppCore::detach_ports() { ports_->detach(); }

void AppCore::open_install_session() {
    std::lock_guard lock(session_mutex_);
    // Only the step from 0 to 1 opens the port. With one session inside another the depth runs 1,
    // 2, 1, 0, and the port closes at the last step.
    if (session_depth_++ == 0) ports_->open();
}

void AppCore::close_install_session() {
    std::lock_guard lock(session_mutex_);
    if (session_depth_ == 0) return;  // an unmatched close must not end someone else's session
    if (--session_depth_ > 0) return;
    ports_->installation_complete(std::nullopt, true);
    ports_->close();
}

bool AppCore::is_install_session() const { return ports_->is_open(); }

bool AppCore::try_open_install_session() {
    std::lock_guard lock(session_mutex_);
    // The depth counts only sessions opened through this hub, so the port's own flag is asked as
    // well.
    if (session_depth_ > 0 || ports_->is_open()) return false;
    session_depth_ = 1;
    ports_->open();
    return true;
}

std::shared_ptr<InstallSlot> InstallSlot::claim(AppCore& core) {
    if (!core.try_open_install_session()) return nullptr;
    return std::shared_ptr<InstallSlot>(new InstallSlot(core));
}

void InstallSlot::release() {
    // The exchange gives the pointer to a single caller, so a release followed by the destructor,
    // or two threads at once, closes the session once. The hub must outlive the slot.
    if (AppCore* core = core_.exchange(nullptr)) core->close_install_session();
}

void AppCore::stop() { ports_->stop(); }

void AppCore::stop_after(std::chrono::seconds delay, std::function<bool(RunContext&)> still_wanted) {
    std::thread([delay, still_wanted = std::move(still_wanted)] {
        std::this_thread::sleep_for(delay);
        auto* app = AppCore::instance();
        // Without `still_wanted` the stop goes ahead. Otherwise it is asked on this detached
        // thread, after the wait, so whatever it captures must still be alive then.
        if (app && (!still_wanted || still_wanted(*app))) app->stop();
    }).detach();
}

std::optional<json> AppCore::get_default_profile_data() const {
    // Offline a signed-in account plays with the token and name it has; no refresh is tried.
    if (offline_) return profiles_->get_default_profile();
    return auth_->get_default_profile_data();
}

}  // namespace quelt
