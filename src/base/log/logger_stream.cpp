// Standard output and standard error as log records: LoggerStream and the descriptor capture
// that feeds it through a pipe and a reader thread per stream.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>

#include "base/log/logger.h"
#include "base/log/logger_internal.h"

namespace quelt {
namespace {

constexpr size_t MAX_PENDING_BYTES = 64 * 1024;
// A piece without a line break is written as its own record once the writer pauses this long.
constexpr int PARTIAL_LINE_WAIT_MS = 200;

std::string_view trimmed(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

void pump(int read_fd, LoggerStream* stream) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd pfd{read_fd, POLLIN, 0};
        int ready = ::poll(&pfd, 1, pending.empty() ? -1 : PARTIAL_LINE_WAIT_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            stream->write(pending);
            pending.clear();
            continue;
        }
        ssize_t n = ::read(read_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
            stream->write(std::string_view(pending).substr(start, nl - start));
        pending.erase(0, start);
        if (pending.size() > MAX_PENDING_BYTES) {
            stream->write(pending);
            pending.clear();
        }
    }
    if (!pending.empty()) stream->write(pending);
    ::close(read_fd);
}

// Descriptor `target` now feeds a pipe whose reader turns each line into a record.
bool redirect_into_log(int target, LoggerStream* stream) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    if (::dup2(fds[1], target) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);
    std::thread(pump, fds[0], stream).detach();
    return true;
}

}  // namespace

void LoggerStream::write(std::string_view text) {
    auto message = trimmed(text);
    if (message.empty()) return;
    if (busy_.exchange(true)) return;
    try {
        Logger::log(std::string(message), level_);
    } catch (...) {
        // A failing record must not break the code that printed it.
    }
    busy_ = false;
}

namespace {
std::atomic<int> g_output_before_capture{-1};
std::atomic<int> g_error_before_capture{-1};
}  // namespace

std::pair<int, int> Logger::streams_before_capture() {
    return {g_output_before_capture.load(), g_error_before_capture.load()};
}

void Logger::capture_standard_streams() {
    static bool captured = false;
    static std::mutex once;
    std::lock_guard lock(once);
    if (captured) return;
    captured = true;
    // Kept (closed on exec; a start hands them on explicitly) for the programs the launcher starts.
    g_output_before_capture = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    g_error_before_capture = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    detail::keep_console_off_standard_output();
    // Never destroyed: the reader threads outlive every static object.
    static auto* out = new LoggerStream(LogLevel::Info);
    static auto* err = new LoggerStream(LogLevel::Error);
    std::fflush(stdout);
    std::fflush(stderr);
    if (redirect_into_log(STDOUT_FILENO, out)) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (redirect_into_log(STDERR_FILENO, err)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace quelt
