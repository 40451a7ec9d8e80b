#pragma once
// The launcher's one log: records go to a size-rotated "app.log" (and the console when there is
// one). Write with Logger::info(...) etc. from any thread; setup() happens on first use.
#include <filesystem>
#include <string>

namespace quelt {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40 };

class Logger {
public:
    static void setup(LogLevel level = LogLevel::Info);
    static void log(const std::string& message, LogLevel level = LogLevel::Info);
    static void debug(const std::string& message) { log(message, LogLevel::Debug); }
    static void info(const std::string& message) { log(message, LogLevel::Info); }
    static void warning(const std::string& message) { log(message, LogLevel::Warning); }
    static void error(const std::string& message) { log(message, LogLevel::Error); }
    static void clear();
    static std::filesystem::path log_file();
};

}  // namespace quelt
