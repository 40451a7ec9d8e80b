/*
 * Starts a program that lives on independently of the launcher, with one implementation for
 * Windows and one for POSIX systems. Both take the program and its arguments as a list, return
 * once the start is known to have worked or not, and throw std::system_error on failure. On
 * Windows the list is joined into one quoted command line for CreateProcessW. Elsewhere two forks
 * detach the game, and a pipe carries an error number back from the last process to the launcher.
 */
#include "core/game/game_process.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quelt {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    // The first call measures and the second converts. The length is passed explicitly, so no
    // terminator is counted; empty text is handled above because the API rejects a length of zero.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Quotes one argument the way the C runtime splits a command line again.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument must still be written as "", or it would vanish from the command line and
    // shift those after it.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote. One backslash and a quote become three
        // backslashes and a quote, while those before other characters stay as they are.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

void start_detached_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir) {
    if (command.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "empty command");
    std::wstring line;
    for (const auto& arg : command) line += (line.empty() ? L"" : L" ") + quoted(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring program = widen(command.front());
    // The line is passed as a writable buffer because CreateProcessW may change it. The program is
    // named separately, so PATH isn't searched, and FALSE keeps the launcher's handles from being
    // inherited.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                        nullptr, working_dir.wstring().c_str(), &startup, &info))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot start " + command.front());
    // Closing the handles gives up the launcher's hold on the process without ending it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

#else

namespace {

void write_errno(int fd, int error) {
    ssize_t ignored = ::write(fd, &error, sizeof(error));
    (void)ignored;
}

// Everything the launcher holds open (log, sockets) stays with the launcher.
void close_inherited_descriptors(int keep) {
    long max_fd = ::sysconf(_SC_OPEN_MAX);
    if (max_fd < 0) max_fd = 1024;
#ifdef SYS_close_range
    // With keep at 7 this closes 3 to 6 and the next call closes 8 and up. With keep at 3 the
    // first range would be empty and is skipped. If the second call fails, the loop below does the
    // work.
    if (keep > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u);
    if (::syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u) == 0) return;
#endif
    for (int fd = 3; fd < max_fd; ++fd)
        if (fd != keep) ::close(fd);
}

}  // namespace

void start_detached_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir) {
    if (command.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "empty command");
    // Prepared before fork: after it only async-signal-safe calls are allowed.
    std::vector<char*> argv;
    // The pointers refer to the strings in `command`, which stay alive until the exec.
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string dir = working_dir.string();
    // A bare name is looked up in PATH. A relative path with a slash is resolved after the chdir,
    // so it counts from working_dir.
    const bool search_path = command.front().find('/') == std::string::npos;

    // The grandchild reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");

    pid_t child = ::fork();
    if (child < 0) {
        // Saved at once, because the close calls may overwrite errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // A second fork leaves the game to init, so it is never a zombie of the launcher.
        pid_t grandchild = ::fork();
        if (grandchild < 0) {
            write_errno(report[1], errno);
            ::_exit(1);
        }
        // The middle process leaves immediately, so the launcher's waitpid below doesn't last as
        // long as the game.
        if (grandchild > 0) ::_exit(0);
        // The game reads an empty input instead of sharing the launcher's terminal.
        int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) {
            ::dup2(null_fd, STDIN_FILENO);
            // If descriptor 0 was closed beforehand, open returns 0 itself, and closing it would
            // undo the redirection.
            if (null_fd != STDIN_FILENO) ::close(null_fd);
        }
        close_inherited_descriptors(report[1]);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
            write_errno(report[1], errno);
            ::_exit(126);
        }
        if (search_path) ::execvp(argv[0], argv.data());
        else ::execv(argv[0], argv.data());
        // Reached only when exec failed, since a successful exec doesn't return.
        write_errno(report[1], errno);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Reaps the middle process, and tries again when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    // Blocks until an error arrives or the last write end closes. The launcher's own write end is
    // already closed by now; left open, it would keep this read waiting forever after a successful
    // start.
    while ((got = ::read(report[0], &error, sizeof(error))) < 0 && errno == EINTR) {}
    ::close(report[0]);
    // A full int means a failed step: a missing program, for instance, arrives as ENOENT. Zero
    // bytes mean the exec closed the pipe and the game is running.
    if (got == static_cast<ssize_t>(sizeof(error)))
        throw std::system_error(error, std::generic_category(), "cannot start " + command.front() + " in " + dir);
}

#endif

}  // namespace quelt
