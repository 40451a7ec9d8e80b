/*
 * Sets up the shared services of one run and publishes the hub through an atomic pointer. The
 * constructor picks the ports, clears what an earlier hub left cached, then builds settings, texts
 * and profiles on top of each other. Later calls mostly forward to those objects or to the ports,
 * which are borrowed pointers and must outlive the hub.
 */
#include "core/app/app_core.h"

#include "core/loaders/launcher.h"
#include "core/util/util_service.h"
#include "core/versions/versions.h"
#include "models/config.h"
#include "models/profiles.h"
#include "models/translator.h"

namespace quelt {

std::atomic<AppCore*> AppCore::instance_{nullptr};

// Stand-ins for ports a front end did not hand in: a headless run still needs a session flag.
struct AppCore::SilentPorts : ProgressSink, Notifier, InstallSession {
    void show(const std::string&, double, double) override {}
    void update_progress(double, double) override {}
    void installation_complete(const std::optional<std::string>&, bool) override {}
    void hide() override {}
    void reset_closed_manually() override {}
    void show_alert(const std::string&, bool) override {}
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)> callback) override {
        if (callback) callback(false);
    }
    bool is_open() const override { return open_flag; }
    void open() override { open_flag = true; }
    void close() override { open_flag = false; }
    std::atomic<bool> open_flag{false};
};

AppCore::AppCore(AppPorts ports) : silent_(std::make_unique<SilentPorts>()) {
    // Published first, so code called from this constructor can already reach the hub. It must not
    // ask for config, texts or profiles yet, as those pointers are still null.
    instance_.store(this);
    progressbar_ = ports.progressbar ? ports.progressbar : silent_.get();
    alert_ = ports.alert ? ports.alert : silent_.get();
    install_session_ = ports.install_session ? ports.install_session : silent_.get();
    window_ = ports.window;

    util::init();
    // A restart must not keep installers or texts built for the previous paths and settings.
    Launcher::reset_cache();
    Versions::reset_instance();
    Translator::reset_cache();

    // The order follows the references: texts use the config and profiles use the texts. The
    // members are declared in the same order, so they are destroyed in reverse and no reference
    // outlives its target.
    config_ = std::make_unique<Config>();
    texts_ = std::make_unique<ConfigTextLookup>(*config_);
    profiles_ = std::make_unique<Profiles>(*texts_);
    Versions::instance();
}

AppCore::~AppCore() {
    AppCore* self = this;
    // Clears the pointer only if it still names this hub; a newer hub built before this one was
    // destroyed stays published.
    instance_.compare_exchange_strong(self, nullptr);
}

AppCore* AppCore::instance() { return instance_.load(); }

Versions& AppCore::versions() { return Versions::instance(); }

std::string AppCore::trans(const std::string& key, const NamedValues& values) const {
    return texts_->trans(key, values);
}

void AppCore::open_install_session() { install_session_->open(); }

void AppCore::close_install_session() {
    progressbar_->installation_complete(std::nullopt);
    install_session_->close();
}

bool AppCore::is_install_session() const { return install_session_->is_open(); }

void AppCore::stop() {
    if (window_) window_->stop();
}

std::optional<json> AppCore::get_default_profile_data() const {
    auto profile = profiles_->get_default_profile();
    // A value that isn't an object, or is an empty one, counts as no profile, so callers get
    // either nothing or an object with members.
    if (!profile || !profile->is_object() || profile->empty()) return std::nullopt;
    return profile;
}

}  // namespace quelt
