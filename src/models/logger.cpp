// Placeholder until the rotating log lands: one line per record on standard error.
#include "models/logger.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace quelt {
namespace {
std::mutex g_mutex;
const char* level_name(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    // Reached only by a value outside the four enumerators, such as a cast number.
    return "INFO";
}
}  // namespace

void Logger::setup(LogLevel) {}
void Logger::log(const std::string& message, LogLevel level) {
    // Debug is 10 and Info is 20, so debug records stop here.
    if (level < LogLevel::Info) return;
    std::time_t t = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    // Keeps the lines of several threads from mixing.
    std::lock_guard lock(g_mutex);
    // The level is padded to eight columns: "INFO" gets four spaces, "WARNING" one.
    std::fprintf(stderr, "%s %-8s %s\n", when, level_name(level), message.c_str());
}
void Logger::clear() {}
std::filesystem::path Logger::log_file() { return {}; }

}  // namespace quelt
