#pragma once
// The small interfaces through which the engine reaches the user. The window implements them
// with Qt (posting to the GUI thread, so they are callable from any thread); the command line
// prints to the terminal; tests record the calls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quelt {

// The progress overlay shown during installations.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Shows `status` with the bar at progress / max(max_progress, 1); opens the overlay unless
    // the user closed it.
    virtual void show(const std::string& status, double progress = 0, double max_progress = 100) = 0;
    // Moves the bar; text and visibility stay.
    virtual void update_progress(double progress, double max_progress = 100) = 0;
    // Fills the bar with `message` (the "installation complete" text when none); with
    // `close_timer`, hides itself 2 seconds later.
    virtual void installation_complete(const std::optional<std::string>& message = std::nullopt,
                                       bool close_timer = true) = 0;
    virtual void hide() = 0;
    // Forgets that the user closed the overlay, so the next show opens it again.
    virtual void reset_closed_manually() = 0;
    // Bytes of the transfer under way: `done` of `total`. The bar follows the data rather than the
    // file count, and the amount and speed are told beside the status. A front end without a
    // place for them ignores them.
    virtual void update_bytes(std::uint64_t done, std::uint64_t total) {}
};

// Notices, warnings and yes/no questions.
class Notifier {
public:
    virtual ~Notifier() = default;
    // A passing notice, or with `is_warning` a modal warning.
    virtual void show_alert(const std::string& message, bool is_warning = false) = 0;
    // A modal yes/no question; `callback` gets the answer after the dialog has closed.
    virtual void show_confirm(const std::string& title, const std::string& question,
                              std::function<void(bool)> callback) = 0;
};

// The one-installation-at-a-time flag ("install" in the session store).
class InstallSession {
public:
    virtual ~InstallSession() = default;
    virtual bool is_open() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
};

}  // namespace quelt
