// The launcher's command line: installs, lists and launches versions and manages offline
// profiles in the same folders as the window, with the engine alone (no window toolkit).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "terminal_ports.h"

int main(int argc, char** argv) {
    using namespace quelt;
    std::vector<std::string> words(argv + 1, argv + argc);
    auto command = cli::parse_command(words, std::cerr);
    if (!command) {
        cli::print_usage(std::cerr);
        return cli::EXIT_USAGE;
    }
    // Records go to app.log only: standard output carries the answers scripts read.
    Logger::set_primary_place([] { return std::filesystem::path(util::app_dir()); });
    Logger::setup_for_places(Logger::candidate_places(), LogLevel::Info, /*console=*/false);

    // A base folder of the user's choosing (QVR_APP_BASE) may hold no language files; the build's
    // own assets then serve, so messages can still be shown.
    auto& util = UtilService::instance();
    if (!util.get_resource_path({"assets", "langs"}) && std::filesystem::exists(std::filesystem::path(QUELT_SOURCE_DIR) / "assets"))
        util.set_resource_dir(QUELT_SOURCE_DIR);

    cli::TerminalProgress progress(std::cerr);
    cli::TerminalNotifier notifier(std::cerr);
    try {
        AppCore app({&progress, &notifier, nullptr, nullptr});
        return cli::run_command(app, *command, std::cout, std::cerr);
    } catch (const std::exception& e) {
        Logger::error(std::string("Command line failed: ") + e.what());
        std::cerr << "error: " << e.what() << '\n';
        return cli::EXIT_FAILURE_CODE;
    }
}
