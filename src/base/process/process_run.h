#pragma once
// Runs a helper program to the end without a shell and tells how it went: exit code and the
// last part of what it printed. Use for installer tools whose failure must name its cause.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct ProcessOutcome {
    bool started = false;
    int exit_code = -1;     // -1 when it did not exit normally (signal) or never started
    std::string output;     // stdout and stderr together, the last OUTPUT_TAIL bytes
    bool timed_out = false;  // stopped (with everything it started) when its time ran out
    bool ok() const { return started && exit_code == 0 && !timed_out; }
};

// Enough of a failing tool's output to show its error without flooding the log.
constexpr size_t OUTPUT_TAIL = 8192;

// Starts `argv[0]` (searched in PATH when it has no slash) in `working_dir` (the current folder
// when empty) and waits for it, at most `timeout` when given. The argument list reaches the
// program as it is.
ProcessOutcome run_process(const std::vector<std::string>& argv, const std::filesystem::path& working_dir = {},
                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace quelt
