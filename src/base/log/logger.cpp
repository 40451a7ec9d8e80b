/*
 * Writes log records to a rotating file and, when standard output is open, to the console. The
 * first log() or setup() call collects candidate folders, opens the log in the first that works
 * and replays the records that piled up meanwhile. One process-wide LogState keeps the file, the
 * console descriptor and those records behind a mutex, which callers of the helpers ending in
 * _locked must hold. The folder search runs without it, because that search may itself log.
 */
#include "base/log/logger.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>

#include "base/log/logger_internal.h"
#include "base/log/rotating_log_file.h"

namespace quelt {
namespace {

struct LogState {
    std::mutex mutex;
    bool ready = false;
    // Atomic because log() compares against it without taking the mutex.
    std::atomic<int> level{static_cast<int>(LogLevel::Info)};
    std::unique_ptr<RotatingLogFile> file;
    // -1 means no console. A value above 2 is a duplicate this logger owns and has to close.
    int console_fd = -1;
    std::filesystem::path log_file;
    std::vector<std::filesystem::path> test_places;  // empty: the default candidate places
    std::vector<std::string> early_records;          // written while the places were being found
};

// Finding the places asks the paths service, which may itself log while it starts. Those records
// wait here instead of re-entering the set-up on the same thread.
thread_local bool finding_places = false;

// Never destroyed: detached threads may still log while static objects are torn down at exit.
LogState& state() {
    static LogState* s = new LogState();
    return *s;
}

// An unset variable and an empty one both come back as empty text, so callers move on to their
// next choice in either case.
std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::filesystem::path home_dir() {
#ifdef _WIN32
    auto home = env_text("USERPROFILE");
#else
    auto home = env_text("HOME");
#endif
    return home.empty() ? std::filesystem::path(".") : std::filesystem::path(home);
}

std::filesystem::path installation_root() {
    std::error_code ec;
    // On Linux this link names the running executable; where it cannot be read, the current
    // directory is used.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path();
    return std::filesystem::current_path(ec);
}

std::function<std::filesystem::path()>& primary_place_source() {
    // A function-local static is built on first use, so a source can be registered even while
    // other static objects are still being initialised.
    static std::function<std::filesystem::path()> source;
    return source;
}

std::filesystem::path primary_place() {
    try {
        auto dir = primary_place_source() ? primary_place_source()() : std::filesystem::path();
        if (!dir.empty()) return dir;
    } catch (...) {
        // The paths service could not start; the installation's own folder still works.
    }
    return installation_root();
}

std::filesystem::path fallback_place() {
#if defined(_WIN32)
    std::filesystem::path base = env_text("LOCALAPPDATA");
    if (base.empty()) base = env_text("APPDATA");
    if (base.empty()) base = home_dir() / "AppData" / "Local";
#elif defined(__APPLE__)
    std::filesystem::path base = home_dir() / "Library" / "Logs";
#else
    std::filesystem::path base = env_text("XDG_STATE_HOME");
    if (base.empty()) base = home_dir() / ".local" / "state";
#endif
    return base / LOG_FALLBACK_FOLDER;
}

// Taken without holding the log's lock, for the reason above.
std::vector<std::filesystem::path> places_in_use(LogState& s) {
    {
        std::lock_guard lock(s.mutex);
        if (!s.test_places.empty()) return s.test_places;
    }
    // The flag is per thread: only records logged by this search are held back, while other
    // threads go through the usual set-up.
    finding_places = true;
    auto places = Logger::candidate_places();
    finding_places = false;
    return places;
}

// Tells only whether the descriptor is open, not whether it is a terminal, so output redirected to
// a file or pipe counts too.
bool has_console(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        // A signal before any byte was written is retried; any other failure drops the rest of the
        // record, as there is nowhere to report it.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data.remove_prefix(static_cast<size_t>(n));
    }
}

void write_locked(LogState& s, const std::string& record) {
    if (s.file) s.file->write(record);
    if (s.console_fd >= 0) write_all(s.console_fd, record);
}

// Caller holds the lock.
void setup_locked(LogState& s, const std::vector<std::filesystem::path>& places, LogLevel level, bool console) {
    // Checked again under the lock, because another thread may have finished the set-up while this
    // one was looking for places.
    if (s.ready) return;
    s.level = static_cast<int>(level);
    for (const auto& place : places) {
        auto file = std::make_unique<RotatingLogFile>(LOG_MAX_BYTES, LOG_BACKUP_COUNT);
        try {
            file->open(place / LOG_FILE_NAME);
        } catch (const std::exception&) {
            // A folder that cannot be used just passes the turn to the next. If none works, `file`
            // stays null and records go to the console alone.
            continue;
        }
        s.log_file = file->path();
        s.file = std::move(file);
        break;
    }
    if (console && has_console(STDOUT_FILENO)) s.console_fd = STDOUT_FILENO;
    s.ready = true;
    // Still under the lock, so the waiting records are written before those of threads blocked on
    // this set-up.
    for (const auto& record : s.early_records) write_locked(s, record);
    s.early_records.clear();
}

void ensure_setup(LogState& s, LogLevel level, bool console) {
    {
        std::lock_guard lock(s.mutex);
        if (s.ready) return;
    }
    auto places = places_in_use(s);
    std::lock_guard lock(s.mutex);
    setup_locked(s, places, level, console);
}

std::string make_record(LogLevel level, const std::string& message) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    auto record = format_log_record(local, level, message);
    record += '\n';
    return record;
}

void reset_locked(LogState& s) {
    s.file.reset();
    // Descriptors 0 to 2 belong to the process; only the copy made by
    // keep_console_off_standard_output() is closed.
    if (s.console_fd > STDERR_FILENO) ::close(s.console_fd);
    s.console_fd = -1;
    s.ready = false;
    s.log_file.clear();
    s.early_records.clear();
    s.level = static_cast<int>(LogLevel::Info);
}

}  // namespace

// Affects later searches only; a log file that is already open stays where it is.
void Logger::set_primary_place(std::function<std::filesystem::path()> source) {
    primary_place_source() = std::move(source);
}

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

std::string format_log_record(const std::tm& local_time, LogLevel level, std::string_view message) {
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local_time);
    char name[16];
    // Padding to 8 makes messages line up: 19 characters of time, a space, 8 of level and a space
    // put the text at offset 29 for every level.
    std::snprintf(name, sizeof name, "%-8s", level_name(level));
    std::string out = when;
    out += ' ';
    out += name;
    out += ' ';
    out += message;
    return out;
}

std::vector<std::filesystem::path> Logger::candidate_places() {
    std::vector<std::filesystem::path> places;
    for (const auto& place : {primary_place(), fallback_place()}) {
        // Normalised before comparing, so "/a/./b" and "/a/b" count as one place. The primary
        // place stays first and is therefore tried first.
        auto normal = place.lexically_normal();
        bool seen = false;
        for (const auto& p : places) seen = seen || p == normal;
        if (!seen) places.push_back(normal);
    }
    return places;
}

void Logger::setup(LogLevel level) { ensure_setup(state(), level, /*console=*/true); }

void Logger::log(const std::string& message, LogLevel level) {
    auto& s = state();
    if (finding_places) {
        // Waiting records are replayed without a level check, so Debug ones are dropped here.
        if (level < LogLevel::Info) return;
        std::lock_guard lock(s.mutex);
        s.early_records.push_back(make_record(level, message));
        return;
    }
    ensure_setup(s, LogLevel::Info, /*console=*/true);
    if (static_cast<int>(level) < s.level) return;
    // Formatted before the lock is taken, which keeps the time other threads wait short.
    auto record = make_record(level, message);
    std::lock_guard lock(s.mutex);
    write_locked(s, record);
}

void Logger::clear() {
    auto& s = state();
    auto places = places_in_use(s);
    std::lock_guard lock(s.mutex);
    for (const auto& place : places) {
        std::error_code ec;
        std::filesystem::create_directories(place, ec);
        if (ec) continue;
        auto target = place / LOG_FILE_NAME;
        // Mode "wb" empties an existing file or creates a new one; the first place where this
        // succeeds ends the loop.
        std::FILE* f = std::fopen(target.c_str(), "wb");
        if (!f) continue;
        std::fclose(f);
        s.log_file = target;
        return;
    }
}

std::filesystem::path Logger::log_file() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.log_file.empty()) return s.log_file;
    }
    auto places = places_in_use(s);
    // Before any file is known this is a forecast: the first candidate, without testing that it
    // can be opened.
    return places.empty() ? std::filesystem::path(LOG_FILE_NAME) : places.front() / LOG_FILE_NAME;
}

void Logger::setup_for_places(const std::vector<std::filesystem::path>& places, LogLevel level, bool console) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The reset has to come first, since setup_locked() does nothing once `ready` is set.
    reset_locked(s);
    s.test_places = places;
    setup_locked(s, places, level, console);
}

void Logger::reset_for_tests() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    reset_locked(s);
    s.test_places.clear();
}

namespace detail {

void keep_console_off_standard_output() {
    auto& s = state();
    ensure_setup(s, LogLevel::Info, /*console=*/true);
    std::lock_guard lock(s.mutex);
    if (s.console_fd != STDOUT_FILENO) return;
    // Asking for 3 or higher keeps the copy clear of the standard streams and lets reset_locked()
    // recognise it; close-on-exec keeps it out of programs started later. A second call finds a
    // different descriptor and returns early.
    int copy = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    s.console_fd = copy;  // -1 when the copy failed: then no console rather than a loop
}

}  // namespace detail

}  // namespace quelt
