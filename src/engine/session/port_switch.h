#pragma once
// The user-facing ports of a run, as the engine sees them: each call goes to the front end's port
// under a shared lock, until detach() swaps every port for a silent one. The window detaches
// before its widgets go away, so a worker that outlives the window (an install, a start) talks to
// nothing instead of to freed objects. Callable from any thread.
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>

#include "engine/context/window_control.h"
#include "base/ports.h"

namespace quelt {

class PortSwitch : public ProgressSink, public Notifier, public InstallSession, public WindowControl {
public:
    // A null port stays silent from the start.
    PortSwitch(ProgressSink* progress, Notifier* notifier, InstallSession* session, WindowControl* window);

    // From now on every call is answered silently; waits for calls already under way.
    void detach();

    void show(const std::string& status, double progress, double max_progress) override;
    void update_progress(double progress, double max_progress) override;
    void installation_complete(const std::optional<std::string>& message, bool close_timer) override;
    void hide() override;
    void reset_closed_manually() override;
    void update_bytes(std::uint64_t done, std::uint64_t total) override;
    void show_alert(const std::string& message, bool is_warning) override;
    void show_confirm(const std::string& title, const std::string& question,
                      std::function<void(bool)> callback) override;
    bool is_open() const override;
    void open() override;
    void close() override;
    void stop() override;

private:
    mutable std::shared_mutex mutex_;
    ProgressSink* progress_;
    Notifier* notifier_;
    InstallSession* session_;
    WindowControl* window_;
    // The flag a headless run (or a detached one) keeps for itself.
    bool own_session_open_ = false;
};

}  // namespace quelt
