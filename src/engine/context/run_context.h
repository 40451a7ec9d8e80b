#pragma once
// What the domain (installers, the launch, the pack server's client) may ask of the run it works
// in. The hub implements it and hands it down through constructors and the installer registry;
// code given none (tests, tools) goes on with the log as its only listener.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/ports.h"
#include "base/text/json_text.h"
#include "base/text_lookup.h"

namespace quelt {

class Config;

class RunContext {
public:
    virtual ~RunContext() = default;

    virtual const TextLookup& texts() const = 0;
    std::string trans(const std::string& key, const NamedValues& values = {}) const {
        return texts().trans(key, values);
    }
    virtual ProgressSink& progressbar() = 0;
    virtual Notifier& alert() = 0;
    virtual Config& config() = 0;

    // Sessions nest: only the outermost close ends the overlay's session.
    virtual void open_install_session() = 0;
    virtual void close_install_session() = 0;

    // The default profile with a usable token, or no value; may reach the network.
    virtual std::optional<json> get_default_profile_data() const = 0;
    // The player went on without the internet: nothing reaches for the network by itself.
    virtual bool is_offline() const = 0;
    // Closes the window once `delay` has passed, when a run with a window is live then and
    // `still_wanted` (asked then, with that run) does not say no. Returns at once, so a caller
    // that finishes meanwhile leaves nothing dangling.
    virtual void stop_after(std::chrono::seconds delay, std::function<bool(RunContext&)> still_wanted = {}) = 0;
};

}  // namespace quelt
