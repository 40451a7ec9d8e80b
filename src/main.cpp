#include <QApplication>
#include <QTimer>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/process_entry.h"
#include "app/self_update.h"
#include "app/startup_flow.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "engine/updater/auto_updater.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/background_work.h"
#include "ui/icons.h"

namespace {

using namespace quelt;

constexpr std::chrono::seconds EXIT_WAIT{5};

int run_session(int argc, char** argv) {
    QApplication application(argc, argv);
    // A build run from its build folder finds its resources in the source tree.
    if (!UtilService::instance().get_resource_path({"assets", "langs"})) {
        UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    }
    if (auto assets = UtilService::instance().get_resource_path({"assets"}))
        Logger::info("Resources from " + assets->parent_path().string());
    load_icon_font();
    Theme::apply_to(application);

    App::set_update_check(&check_for_updates_at_start);
    int code = 0;
    {
        StartupFlow flow;
        flow.begin(UtilService::instance().check_connection());
        // Once the loop runs, a build started by an update tells the hand-over it came up.
        QTimer::singleShot(0, &application, [] { write_update_started_mark(); });
        code = application.exec();
    }
    // The window is gone; a worker may still be installing or starting. The engine's singletons
    // (catalogue, installers, paths, log) go with the process, so they must not go under it: wait
    // a while, and if one still runs, end without taking anything down.
    if (!wait_for_background_work(EXIT_WAIT)) {
        Logger::warning("Background work still running at exit; ending the process without tearing down");
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code own_path_error;
    const std::filesystem::path sign_in_program =
        sign_in_program_beside(std::filesystem::read_symlink("/proc/self/exe", own_path_error));
    if (argc >= 2 && std::string(argv[1]) == EMBEDDED_AUTH_RUNNER_SWITCH) {
        // The window is a program of its own; the launcher started with the switch hands over to
        // it with the same arguments. Without it, the runner here has no browser to offer.
        if (!sign_in_program.empty()) execv(sign_in_program.c_str(), argv);
        return run_embedded_auth_runner(std::vector<std::string>(argv + 2, argv + argc));
    }
    // The sign-in window lies beside this program; when it is missing, sign-in uses a device code.
    App::set_sign_in_runner(sign_in_program);
    Logger::set_primary_place([] { return std::filesystem::path(util::app_dir()); });
    Logger::setup();
    Logger::info("Logging initialised");
    if (clear_log_requested()) Logger::clear();
    if (is_packaged_executable()) {
        restore_library_path();
        Logger::capture_standard_streams();
    }
    route_qt_messages_to_log();
    try {
        return run_session(argc, argv);
    } catch (const std::exception& error) {
        Logger::error(std::string("Fatal startup error:\n") + error.what());
        throw;
    }
}
