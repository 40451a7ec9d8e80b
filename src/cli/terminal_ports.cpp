/*
 * Writes progress and notices as plain lines, since a terminal log can't redraw a bar.
 * TerminalProgress remembers the last status and percentage to hold back repeats, and a new status
 * or a completed install resets that memory. Each class guards its stream with its own mutex.
 */
#include "terminal_ports.h"

#include <algorithm>
#include <cmath>

namespace quelt::cli {

void TerminalProgress::show(const std::string& status, double progress, double max_progress) {
    std::lock_guard lock(mutex_);
    if (!status.empty() && status != last_status_) {
        out_ << status << '\n';
        last_status_ = status;
        // With -1 the next percentage is printed whatever its value, so a new step can start again
        // from a low number.
        last_percent_ = -1;
    }
    if (progress > 0) print_percent_locked(progress, max_progress);
    out_.flush();
}

void TerminalProgress::update_progress(double progress, double max_progress) {
    std::lock_guard lock(mutex_);
    print_percent_locked(progress, max_progress);
    out_.flush();
}

// The caller must hold mutex_, as this reads and changes last_percent_.
void TerminalProgress::print_percent_locked(double progress, double max_progress) {
    // A maximum below 1 counts as 1, which rules out division by zero.
    double ratio = progress / std::max(max_progress, 1.0);
    int percent = static_cast<int>(std::floor(std::clamp(ratio, 0.0, 1.0) * 100));
    // After 40%, 49% is skipped and 50% printed. 100% is let through even after 95%, but not twice
    // in a row.
    if (last_percent_ >= 0 && percent < last_percent_ + PERCENT_STEP && !(percent == 100 && last_percent_ != 100)) return;
    out_ << "  " << percent << "%\n";
    last_percent_ = percent;
}

void TerminalProgress::installation_complete(const std::optional<std::string>& message, bool) {
    std::lock_guard lock(mutex_);
    if (message && !message->empty()) out_ << *message << '\n';
    last_status_.clear();
    last_percent_ = -1;
    out_.flush();
}

void TerminalNotifier::show_alert(const std::string& message, bool is_warning) {
    std::lock_guard lock(mutex_);
    out_ << (is_warning ? "warning: " : "") << message << '\n';
    out_.flush();
}

void TerminalNotifier::show_confirm(const std::string& title, const std::string& question,
                                    std::function<void(bool)> callback) {
    {
        // The lock ends before the callback runs, so a callback that shows an alert here doesn't
        // deadlock on the non-recursive mutex.
        std::lock_guard lock(mutex_);
        out_ << title << ": " << question << " (answered no)\n";
    }
    if (callback) callback(false);
}

}  // namespace quelt::cli
