#pragma once
// How a download's progress reads for the player: the amount so far and in all, and the speed,
// measured over the last few seconds so it follows the connection rather than the whole run.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "base/text_lookup.h"

namespace quelt {

// "512 B", "3.4 KB", "12.3 MB", "1.50 GB" (units of 1024), the unit in the player's language.
std::string format_bytes(std::uint64_t bytes, const TextLookup& texts);

// "12.3 MB of 45.6 MB · 3.2 MB/s"; without a speed (none measured yet) the amount alone.
std::string transfer_text(std::uint64_t done, std::uint64_t total, double bytes_per_second, const TextLookup& texts);

class TransferRate {
public:
    static constexpr double WINDOW_SECONDS = 3.0;

    // A new transfer starts: earlier samples are forgotten.
    void reset() { samples_.clear(); }
    // `done` bytes at `seconds` (any steady clock).
    void add(double seconds, std::uint64_t done);
    // Bytes per second over the window; 0 until two samples a moment apart are known.
    double bytes_per_second() const;

private:
    std::deque<std::pair<double, std::uint64_t>> samples_;
};

}  // namespace quelt
