#pragma once
// How an install reports progress: a status text, a count (optionally with a new maximum) and a
// maximum, as the launcher's "setStatus"/"setProgress"/"setMax" mapping expects. Unset members
// are simply not called.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quelt::gamelib {

struct InstallCallbacks {
    std::function<void(const std::string& status)> set_status = {};
    std::function<void(int64_t count, std::optional<int64_t> maximum)> set_progress = {};
    std::function<void(int64_t maximum)> set_max = {};
    // Bytes of a batch of downloads so far and in all (the files it has to fetch).
    std::function<void(std::uint64_t done, std::uint64_t total)> set_bytes = {};

    void status(const std::string& text) const {
        if (set_status) set_status(text);
    }
    void progress(int64_t count) const {
        if (set_progress) set_progress(count, std::nullopt);
    }
    void max(int64_t maximum) const {
        if (set_max) set_max(maximum);
    }
    void bytes(std::uint64_t done, std::uint64_t total) const {
        if (set_bytes) set_bytes(done, total);
    }
};

}  // namespace quelt::gamelib
