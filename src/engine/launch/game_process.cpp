/*
 * Turns an argument list into a running game, through CreateProcessW on Windows and through
 * spawn_process elsewhere; only one half is compiled in. Both return the process id without
 * waiting for the game, so its exit reaches the caller through on_exit alone. Outside Windows the
 * new session makes that id the group id as well, which is what stop_process_group signals later.
 */
#include "engine/launch/game_process.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>

#include "base/log/logger.h"
#include "base/process/process_spawn.h"
#endif

namespace quelt {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Quotes one argument the way the C runtime splits a command line again.
std::wstring quoted(const std::wstring& arg) {
    // Backslashes are special only in front of a quote, so they are counted first and written once
    // the next character is known. `a\b c` keeps its one backslash, `a\"` gets 1 * 2 + 1 = 3
    // before the quote, and a run at the very end is doubled so that it cannot escape the closing
    // quote.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int start_game_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir,
                       const GameProcessOptions& options) {
    if (command.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "empty command");
    std::wstring line;
    for (const auto& arg : command) line += (line.empty() ? L"" : L" ") + quoted(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring program = widen(command.front());
    // CreateProcessW may write into the command line, hence the mutable buffer. The program is
    // passed separately and still repeated as the line's first item, because the game expects its
    // own name as argument 0.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr,
                        working_dir.wstring().c_str(), &startup, &info))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot start " + command.front());
    CloseHandle(info.hThread);
    const int pid = static_cast<int>(info.dwProcessId);
    // The watcher owns the process handle and a copy of the callback, since `options` may be gone
    // by the time the game ends.
    std::thread([process = info.hProcess, on_exit = options.on_exit] {
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        if (on_exit) on_exit({static_cast<int>(code), 0});
    }).detach();
    return pid;
}

bool stop_process_group(int group, std::chrono::milliseconds) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(group));
    if (!process) return false;
    const bool ended = TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

#else

int start_game_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir,
                       const GameProcessOptions& options) {
    int output = options.output_fd, error = options.output_fd;
    // Without a file of its own: not the pipes that turn the launcher's own output into log
    // records, which nobody reads once the launcher has exited.
    if (output < 0) std::tie(output, error) = Logger::streams_before_capture();
    SpawnOptions spawn{.working_dir = working_dir, .new_session = true, .quiet_input = true,
                       .close_other_files = true, .output_fd = output, .error_fd = error, .on_exit = {}};
    if (options.on_exit) {
        // Splits the raw wait status: exit code 3 becomes {3, 0}, and an end by SIGKILL (9)
        // becomes {137, 9}.
        spawn.on_exit = [on_exit = options.on_exit](int status) {
            if (WIFSIGNALED(status)) {
                on_exit({128 + WTERMSIG(status), WTERMSIG(status)});
            } else {
                on_exit({WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0});
            }
        };
    }
    return spawn_process(command, spawn);
}

bool stop_process_group(int group, std::chrono::milliseconds grace) {
    // Group 0 would mean the launcher's own group, and 1 can never be a game, so both are refused
    // before a signal is sent.
    if (group <= 1 || ::killpg(group, SIGTERM) != 0) return false;
    // A game that ignores the polite request, or leaves helpers behind, is ended for good once
    // the grace is over; the wait stops early when the whole group is gone.
    std::thread([group, grace] {
        constexpr auto STEP = std::chrono::milliseconds(100);
        for (auto waited = std::chrono::milliseconds(0); waited < grace; waited += STEP) {
            // Signal 0 delivers nothing and only tests whether the group still exists.
            if (::killpg(group, 0) != 0) return;
            std::this_thread::sleep_for(STEP);
        }
        ::killpg(group, SIGKILL);
    }).detach();
    return true;
}

#endif

}  // namespace quelt
