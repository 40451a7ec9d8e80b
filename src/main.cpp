#include <QApplication>
#include <exception>
#include <string>
#include <vector>

#include "app/process_entry.h"
#include "app/startup_flow.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/icons.h"

namespace {

using namespace quelt;

int run_session(int argc, char** argv) {
    QApplication application(argc, argv);
    // A build run from its build folder finds its resources in the source tree.
    if (!UtilService::instance().get_resource_path({"assets", "langs"})) {
        UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    }
    load_icon_font();
    application.setStyleSheet(Theme::style_sheet());

    StartupFlow flow;
    flow.begin(UtilService::instance().check_connection());
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == EMBEDDED_AUTH_RUNNER_SWITCH) {
        return run_embedded_auth_runner(std::vector<std::string>(argv + 2, argv + argc));
    }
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
