/*
 * Carries the sign-in runner from its arguments to its printed result, and holds the small steps
 * that prepare the process and its environment. The browser is reached only through a function
 * pointer kept at file scope, so set_embedded_browser_runner has to be called before
 * run_embedded_auth_runner, or the run ends with code 3. Each outcome of the runner goes through
 * print_result, which ties the JSON line to its exit code.
 */
#include "base/text/text.h"
#include "app/process_entry.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>

#include "base/text/json_text.h"
#include "base/log/logger.h"
#include "engine/settings/launcher_paths.h"

namespace quelt {

namespace {

void qt_message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const std::string text = "Qt: " + message.toStdString();
    switch (type) {
    case QtDebugMsg:
        Logger::debug(text);
        break;
    case QtInfoMsg:
        Logger::info(text);
        break;
    case QtWarningMsg:
        Logger::warning(text);
        break;
    case QtCriticalMsg:
    // A fatal message is only logged here; Qt itself ends the process once the handler returns.
    case QtFatalMsg:
        Logger::error(text);
        break;
    }
}

}  // namespace

namespace {

EmbeddedBrowserRunner g_browser_runner = nullptr;

// One line (non-ASCII as it is) in one write, flushed at once: the caller reads the last JSON
// line of everything the process printed, the browser engine's chatter included.
int print_result(const json& line, int code) {
    // Indent -1 keeps the JSON on one line. Bytes that are not valid UTF-8, as an exception's text
    // may hold, are replaced instead of making dump throw.
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return code;
}

}  // namespace

void set_embedded_browser_runner(EmbeddedBrowserRunner runner) { g_browser_runner = runner; }

std::filesystem::path sign_in_program_beside(const std::filesystem::path& launcher) {
    if (launcher.empty()) return {};
    return launcher.parent_path() / SIGN_IN_PROGRAM;
}

int run_embedded_auth_runner(const std::vector<std::string>& arguments) {
    const std::string address = arguments.empty() ? std::string() : trim_whitespace(arguments.front());
    if (address.empty()) return print_result({{"status", "error"}, {"error", "missing_login_url"}}, 2);
    std::string title = arguments.size() > 1 ? trim_whitespace(arguments[1]) : std::string();
    if (title.empty()) title = "Microsoft Sign-In";
    if (!g_browser_runner)
        return print_result({{"status", "error"}, {"error", "webview_unavailable: this program has no embedded browser"}}, 3);
    try {
        const auth::RunnerResult result = g_browser_runner(address, title);
        return print_result(result.to_json(), result.exit_code());
    } catch (const std::exception& error) {
        return print_result({{"status", "error"}, {"error", std::string("webview_start_failed: ") + error.what()}}, 4);
    }
}

bool clear_log_requested() {
    const char* value = std::getenv("QVR_CLEAR_LOG_ON_START");
    // The null test comes first because a std::string must not be built from a null pointer.
    return value && std::string(value) == "1";
}

bool is_packaged_executable() {
    if (running_appimage().image) return true;
    std::error_code error;
    // The error_code overloads turn a failed lookup into false instead of an exception. For
    // /opt/q/bin/app the folder tested is /opt/q/share/queltlauncher.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return false;
    return std::filesystem::is_directory(exe.parent_path().parent_path() / "share" / "queltlauncher", error);
}

void restore_library_path() {
#ifdef __linux__
    // Child processes inherit this environment. An original that is set but empty is put back as
    // empty, not removed.
    if (const char* original = std::getenv("LD_LIBRARY_PATH_ORIG")) {
        setenv("LD_LIBRARY_PATH", original, 1);
    } else {
        unsetenv("LD_LIBRARY_PATH");
    }
#endif
}

void route_qt_messages_to_log() { qInstallMessageHandler(qt_message); }

}  // namespace quelt
