#pragma once
// The headless hub of one application run: settings, translations, profiles, the version
// catalogue and the user-facing ports. The window or the command line builds one (which makes it
// AppCore::instance()) and keeps it alive for the run; the domain sees it only as a RunContext,
// handed to the installer registry when the hub is built and to each launch.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/context/run_context.h"
#include "engine/session/port_switch.h"
#include "engine/context/window_control.h"
#include "base/text/json_text.h"
#include "base/ports.h"
#include "base/text_lookup.h"

namespace quelt {

class Auth;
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

class AppCore : public RunContext {
public:
    // Builds the run in a fixed order: becomes the instance, refreshes the paths (creating the
    // game folder), empties the installer and translation caches and the catalogue, then loads
    // the settings, the profiles and the catalogue afresh.
    explicit AppCore(AppPorts ports = {});
    ~AppCore() override;
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // The live hub, or null when none is built.
    static AppCore* instance();

    Config& config() override { return *config_; }
    Profiles& profiles() { return *profiles_; }
    Auth& auth() { return *auth_; }
    Versions& versions();
    const TextLookup& texts() const override { return *texts_; }

    ProgressSink& progressbar() override;
    Notifier& alert() override;
    // Every port falls silent from now on: the front end is about to destroy them. Workers that
    // outlive the window keep the hub and go on talking to nothing.
    void detach_ports();

    // Sessions nest: a pack install opens one around its base installer's own. The flag is set
    // by the outermost open and cleared, with the overlay's completion state, only by the close
    // that matches it.
    void open_install_session() override;
    void close_install_session() override;
    bool is_install_session() const;
    // Opens the install session unless one is open, as one step under the session lock, and
    // answers whether this call opened it: of two confirms at once only one starts its install.
    // The caller that got true closes it when its work ends (InstallSlot does).
    bool try_open_install_session();

    // The player went on without the internet at start: nothing reaches for the network by itself
    // (no pack list, no pack synchronisation before a start, no token refresh).
    void set_offline(bool offline) { offline_ = offline; }
    bool is_offline() const override { return offline_; }

    // Closes the window, when there is one.
    void stop();
    // The hub is taken again after the wait: one rebuilt or gone meanwhile is not reached through
    // this one's address.
    void stop_after(std::chrono::seconds delay, std::function<bool(RunContext&)> still_wanted = {}) override;

    // The default profile with a usable token (a Microsoft account's tokens are refreshed first
    // when they are about to expire: this may reach the network), or no value.
    std::optional<json> get_default_profile_data() const override;

private:
    std::unique_ptr<PortSwitch> ports_;
    std::mutex session_mutex_;
    int session_depth_ = 0;
    std::atomic<bool> offline_ = false;
    std::unique_ptr<Config> config_;
    std::unique_ptr<TextLookup> texts_;
    std::unique_ptr<Profiles> profiles_;
    std::unique_ptr<Auth> auth_;

    static std::atomic<AppCore*> instance_;
};

// The install session one job holds from the moment it was granted until the job ends: a
// dialog claims it on the window's thread, before its worker starts, and the worker releases it.
class InstallSlot {
public:
    // The session opened for this job, or null when another job holds it.
    static std::shared_ptr<InstallSlot> claim(AppCore& core);
    ~InstallSlot() { release(); }
    InstallSlot(const InstallSlot&) = delete;
    InstallSlot& operator=(const InstallSlot&) = delete;
    // Closes the session; later calls do nothing.
    void release();

private:
    explicit InstallSlot(AppCore& core) : core_(&core) {}
    std::atomic<AppCore*> core_;
};

}  // namespace quelt
