#pragma once
// The launcher's one log: records go to a size-rotated "app.log" (and the console when there is
// one). Write with Logger::info(...) etc. from any thread; setup() happens on first use.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelt {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40 };

constexpr const char* LOGGER_NAME = "quelt.launcher";
constexpr const char* LOG_FILE_NAME = "app.log";
constexpr const char* LOG_FALLBACK_FOLDER = "QueltLauncher";
constexpr std::uintmax_t LOG_MAX_BYTES = 524288;
constexpr int LOG_BACKUP_COUNT = 3;

const char* level_name(LogLevel level);
// One record as every output writes it, without the line break:
// "2024-05-01 12:00:00 INFO     message".
std::string format_log_record(const std::tm& local_time, LogLevel level, std::string_view message);

class Logger {
public:
    // Opens the outputs once; later calls change nothing.
    static void setup(LogLevel level = LogLevel::Info);
    static void log(const std::string& message, LogLevel level = LogLevel::Info);
    static void debug(const std::string& message) { log(message, LogLevel::Debug); }
    static void info(const std::string& message) { log(message, LogLevel::Info); }
    static void warning(const std::string& message) { log(message, LogLevel::Warning); }
    static void error(const std::string& message) { log(message, LogLevel::Error); }
    // Empties the log file at the first candidate place that can be written.
    static void clear();
    // The file in use, or the primary place before any file was opened.
    static std::filesystem::path log_file();
    // Folders where "app.log" may live, in the order they are tried, without repeats.
    static std::vector<std::filesystem::path> candidate_places();

    // For the packaged program: everything written to file descriptors 1 and 2 becomes INFO and
    // ERROR records. The console output keeps the original standard output, so nothing loops.
    static void capture_standard_streams();
    // Where the log goes first (the application folder); set by the program before setup(),
    // since the log knows nothing of the launcher's paths. Unset: the program's own folder.
    static void set_primary_place(std::function<std::filesystem::path()> source);
    // Descriptors of standard output and error as they were before capture_standard_streams,
    // or -1 each when nothing was captured. Programs the launcher starts (the game) write there:
    // their output is theirs, not records of the launcher's log.
    static std::pair<int, int> streams_before_capture();

    // For tests only: forget the current outputs and set up again with these folders in place
    // of the candidate places, with or without console output.
    static void setup_for_places(const std::vector<std::filesystem::path>& places,
                                 LogLevel level = LogLevel::Info, bool console = false);
    // For tests only: back to "not set up", with the default candidate places.
    static void reset_for_tests();
};

// Turns text written to a standard stream into log records at a fixed level: one record per
// non-empty trimmed write. A write that arrives while a record is being written is dropped.
class LoggerStream {
public:
    explicit LoggerStream(LogLevel level) : level_(level) {}
    void write(std::string_view text);
    void flush() {}
    LogLevel level() const { return level_; }

private:
    LogLevel level_;
    std::atomic<bool> busy_{false};
};

}  // namespace quelt
