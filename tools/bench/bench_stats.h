#pragma once
// The figures every benchmark prints: elapsed milliseconds and the median of repeated runs.
#include <algorithm>
#include <chrono>
#include <vector>

namespace quelt::bench {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for no runs.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace quelt::bench
