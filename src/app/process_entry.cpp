#include "base/text/text.h"
#include "app/process_entry.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/text/json_text.h"
#include "base/log/logger.h"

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
    case QtFatalMsg:
        Logger::error(text);
        break;
    }
}

}  // namespace

int run_embedded_auth_runner(const std::vector<std::string>& arguments) {
    json result = {{"status", "error"}};
    int code = 3;
    if (arguments.empty() || trim_whitespace(arguments.front()).empty()) {
        result["error"] = "missing_login_url";
        code = 2;
    } else {
        result["error"] = "webview_unavailable: this build has no embedded browser";
    }
    std::cout << result.dump() << std::endl;
    return code;
}

bool clear_log_requested() {
    const char* value = std::getenv("QVR_CLEAR_LOG_ON_START");
    return value && std::string(value) == "1";
}

bool is_packaged_executable() {
    if (const char* image = std::getenv("APPIMAGE"); image && *image) return true;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return false;
    return std::filesystem::is_directory(exe.parent_path().parent_path() / "share" / "queltlauncher", error);
}

void restore_library_path() {
#ifdef __linux__
    if (const char* original = std::getenv("LD_LIBRARY_PATH_ORIG")) {
        setenv("LD_LIBRARY_PATH", original, 1);
    } else {
        unsetenv("LD_LIBRARY_PATH");
    }
#endif
}

void route_qt_messages_to_log() { qInstallMessageHandler(qt_message); }

}  // namespace quelt
