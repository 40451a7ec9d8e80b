#pragma once
// The user-facing ports for a terminal: progress as status lines and coarse percentages, notices
// and warnings as lines, on standard error so standard output stays for answers. Build them in
// main and hand them to AppCore; safe to call from the install's worker threads.
#include <mutex>
#include <ostream>
#include <string>

#include "base/ports.h"

namespace quelt::cli {

class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(std::ostream& out) : out_(out) {}
    void show(const std::string& status, double progress = 0, double max_progress = 100) override;
    void update_progress(double progress, double max_progress = 100) override;
    void installation_complete(const std::optional<std::string>& message = std::nullopt, bool close_timer = true) override;
    void hide() override {}
    void reset_closed_manually() override {}

    // A percentage is printed only when it moved this far, so big installs do not flood the terminal.
    static constexpr int PERCENT_STEP = 10;

private:
    void print_percent_locked(double progress, double max_progress);
    std::mutex mutex_;
    std::ostream& out_;
    std::string last_status_;
    int last_percent_ = -1;
};

class TerminalNotifier : public Notifier {
public:
    explicit TerminalNotifier(std::ostream& out) : out_(out) {}
    void show_alert(const std::string& message, bool is_warning = false) override;
    // Nobody can answer on a script's terminal: every question is answered no.
    void show_confirm(const std::string& title, const std::string& question, std::function<void(bool)> callback) override;

private:
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace quelt::cli
