#pragma once
// The headless hub of one application run: settings, translations, profiles, the version
// catalogue and the user-facing ports. The window or the command line builds one (which makes it
// AppCore::instance()) and keeps it alive for the run; installers and the launch reach it there.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/app/window_control.h"
#include "core/json_text.h"
#include "core/ports.h"
#include "core/text_lookup.h"

namespace quelt {

class Config;
class Profiles;
class Versions;

// The user-facing ports a front end hands in; a missing one is replaced by a silent stand-in.
struct AppPorts {
    ProgressSink* progressbar = nullptr;
    Notifier* alert = nullptr;
    InstallSession* install_session = nullptr;
    WindowControl* window = nullptr;
};

class AppCore {
public:
    // Builds the run in a fixed order: becomes the instance, refreshes the paths (creating the
    // game folder), empties the installer and translation caches and the catalogue, then loads
    // the settings, the profiles and the catalogue afresh.
    explicit AppCore(AppPorts ports = {});
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // The live hub, or null when none is built.
    static AppCore* instance();

    Config& config() { return *config_; }
    Profiles& profiles() { return *profiles_; }
    Versions& versions();
    const TextLookup& texts() const { return *texts_; }
    std::string trans(const std::string& key, const NamedValues& values = {}) const;

    ProgressSink& progressbar() { return *progressbar_; }
    Notifier& alert() { return *alert_; }

    void open_install_session();
    // Shows the overlay's completion state, then clears the flag.
    void close_install_session();
    bool is_install_session() const;

    // Closes the window, when there is one.
    void stop();

    // The default profile with a usable token, or no value. Until sign-in exists this is the
    // store's default profile as it stands.
    std::optional<json> get_default_profile_data() const;

private:
    struct SilentPorts;
    std::unique_ptr<SilentPorts> silent_;
    ProgressSink* progressbar_;
    Notifier* alert_;
    InstallSession* install_session_;
    WindowControl* window_;
    std::unique_ptr<Config> config_;
    std::unique_ptr<TextLookup> texts_;
    std::unique_ptr<Profiles> profiles_;

    static std::atomic<AppCore*> instance_;
};

}  // namespace quelt
