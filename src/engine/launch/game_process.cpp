#include "engine/launch/game_process.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include "base/process/process_spawn.h"
#include "base/log/logger.h"
#endif

namespace quelt {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Quotes one argument the way the C runtime splits a command line again.
std::wstring quoted(const std::wstring& arg) {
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

void start_detached_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir) {
    if (command.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "empty command");
    std::wstring line;
    for (const auto& arg : command) line += (line.empty() ? L"" : L" ") + quoted(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring program = widen(command.front());
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                        nullptr, working_dir.wstring().c_str(), &startup, &info))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot start " + command.front());
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

#else

void start_detached_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir) {
    // Not the pipes that turn the launcher's own output into log records: the game prints a lot,
    // which would push the launcher's records out of the rotated log, and once the launcher exits
    // nobody would read those pipes any more.
    const auto [output, error] = Logger::streams_before_capture();
    spawn_process(command, {.working_dir = working_dir, .new_session = true, .quiet_input = true,
                            .close_other_files = true, .output_fd = output, .error_fd = error});
}

#endif

}  // namespace quelt
