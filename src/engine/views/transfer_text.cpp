/*
 * Words byte counts and transfer speed for the player, and measures that speed from timed samples
 * of the running total.
 */
#include "engine/views/transfer_text.h"

#include <cstdio>

namespace quelt {

std::string format_bytes(std::uint64_t bytes, const TextLookup& texts) {
    static constexpr const char* UNITS[] = {"size_kb", "size_mb", "size_gb", "size_tb"};
    if (bytes < 1024) return texts.trans("size_b", {{"value", std::to_string(bytes)}});
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stops at the last unit, so larger amounts stay in terabytes; 1,572,864 bytes become 1536 KB,
    // then "1.5" with the megabyte text.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit >= 2 ? "%.2f" : "%.1f", value);
    return texts.trans(UNITS[unit], {{"value", text}});
}

std::string transfer_text(std::uint64_t done, std::uint64_t total, double bytes_per_second, const TextLookup& texts) {
    // Retried files count twice in what arrived; the amount never reads more than the whole.
    std::string text = texts.trans("transfer_amount", {{"done", format_bytes(done < total ? done : total, texts)},
                                                       {"total", format_bytes(total, texts)}});
    if (bytes_per_second > 0) {
        text += " \u00b7 " + texts.trans("transfer_speed",
                                         {{"amount", format_bytes(static_cast<std::uint64_t>(bytes_per_second), texts)}});
    }
    return text;
}

void TransferRate::add(double seconds, std::uint64_t done) {
    if (!samples_.empty() && done < samples_.back().second) samples_.clear();  // a new count began
    // Old samples go only while the second one is itself at least a window old, so the front still
    // spans the full three seconds: at 5 s, samples at 0, 1, 2 and 4 s lose the first two.
    samples_.emplace_back(seconds, done);
    while (samples_.size() > 2 && seconds - samples_[1].first >= WINDOW_SECONDS) samples_.pop_front();
}

double TransferRate::bytes_per_second() const {
    if (samples_.size() < 2) return 0;
    const double elapsed = samples_.back().first - samples_.front().first;
    // Too short a span would turn one burst into a wild figure; the 0 makes transfer_text leave
    // the speed out.
    if (elapsed < 0.2) return 0;
    return static_cast<double>(samples_.back().second - samples_.front().second) / elapsed;
}

}  // namespace quelt
