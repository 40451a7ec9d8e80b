#pragma once
// Turns the game library's progress reports into progress-overlay updates, translating the
// library's English status phrases. Make one with std::make_shared and hand the library
// get_install_callbacks(); the callbacks keep it alive.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/ports.h"
#include "base/text_lookup.h"
#include "gamelib/install_callbacks.h"

namespace quelt {

class InstallCallback : public std::enable_shared_from_this<InstallCallback> {
public:
    InstallCallback(ProgressSink& progressbar, const TextLookup& texts);

    void set_max(int64_t maximum);
    // Shows the translated status with the bar back at 0.
    void set_status(const std::string& status);
    // Moves the bar to the percentage of the last maximum; before any maximum it does nothing.
    void set_progress(int64_t progress);
    // "setStatus", "setProgress" (with an optional new maximum) or "setMax"; others do nothing.
    void handle_installation_progress(const std::string& action, const std::string& text, int64_t value,
                                      std::optional<int64_t> maximum = std::nullopt);
    gamelib::InstallCallbacks get_install_callbacks();

    // The status with the library's phrases replaced by their texts: one pass from the left,
    // the first phrase of the table that matches at a position wins, and replaced text is never
    // looked at again (so an English "Downloading assets" is not translated twice).
    static std::string translate_status(const std::string& status, const TextLookup& texts);

    int64_t current_max() const { return current_max_.load(); }

private:
    ProgressSink& progressbar_;
    const TextLookup& texts_;
    std::atomic<int64_t> current_max_{0};
};

}  // namespace quelt
