#include "engine/updater/auto_updater.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <system_error>

#include "base/errors/retry.h"
#include "base/http/http_client.h"
#include "base/log/logger.h"
#include "base/process/process_spawn.h"

namespace quelt {

AutoUpdater::AutoUpdater(UpdaterSetup setup, WindowControl* window) : setup_(std::move(setup)), window_(window) {}

std::optional<UpdateInfo> AutoUpdater::check_for_updates() const {
    Logger::info("Checking for updates (current version: " + setup_.current_version + ")");
    if (!is_trusted_update_address(setup_.check_url)) {
        Logger::warning("Failed to check for updates: " + setup_.check_url + " is not an https address");
        return std::nullopt;
    }
    http::Response answer;
    try {
        answer = with_retry(METADATA_RETRY, [&] {
            return http::get(setup_.check_url,
                             {.connect_timeout = UPDATE_CHECK_TIMEOUT_SEC, .idle_timeout = UPDATE_CHECK_TIMEOUT_SEC});
        });
    } catch (const std::exception& error) {
        Logger::warning(std::string("Failed to check for updates: ") + error.what());
        return std::nullopt;
    }
    const auto document = parse_json(answer.body);
    if (!document) {
        Logger::warning("Failed to check for updates: the answer of " + setup_.check_url + " is not JSON");
        return std::nullopt;
    }
    const bool from_appimage = setup_.appimage_path.has_value();
    try {
        return read_update_answer(*document, setup_.current_version,
                                  download_candidates(setup_.check_url,
                                                      _download_platform_candidates(setup_.platform, from_appimage)));
    } catch (const std::exception& error) {
        Logger::error(std::string("Unexpected error checking updates: ") + error.what());
        return std::nullopt;
    }
}

const std::filesystem::path& AutoUpdater::work_dir() {
    if (work_dir_) return *work_dir_;
    // A folder only this user can enter, under a fresh name: a fixed name in the shared temporary
    // folder would let another local user plant or swap the script the launcher is about to run.
    std::string pattern = (setup_.temp_root / "queltlauncher-update-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a folder for the update", setup_.temp_root,
                                                std::error_code(errno, std::generic_category()));
    }
    work_dir_ = std::filesystem::path(pattern);
    return *work_dir_;
}

UpdateDownload AutoUpdater::download_update(const UpdateInfo& info, const UpdateProgress& progress) {
    std::filesystem::path folder;
    try {
        folder = work_dir();
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to download update: ") + error.what());
        return {.last_error = error.what()};
    }
    const std::string suffix = _download_suffix(setup_.platform, setup_.appimage_path.has_value());
    return quelt::download_update(info.download_urls, info.sha256, folder, suffix, progress);
}

std::optional<std::string> AutoUpdater::replace_blocker() const {
    if (setup_.platform != "linux" && setup_.platform != "macosx") return std::nullopt;
    std::filesystem::path program = setup_.program_to_replace();
    if (setup_.platform == "macosx") {
        if (auto bundle = enclosing_app_bundle(setup_.executable)) program = *bundle;
    }
    // The script renames the old program aside and the new one into its place: both need the folder.
    const auto folder = program.parent_path();
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return program.string() + " cannot be replaced by this user (installed by the system's package manager?)";
    return std::nullopt;
}

std::optional<HandOver> AutoUpdater::prepare_update(const std::filesystem::path& new_binary_path) {
    if (!setup_.packaged) {
        Logger::warning("Cannot apply update: running in development mode");
        return std::nullopt;
    }
    const std::string& platform = setup_.platform;
    if (platform != "windows" && platform != "linux" && platform != "macosx") {
        Logger::warning("Unsupported platform '" + platform + "'; cannot prepare update");
        return std::nullopt;
    }
    if (auto blocker = replace_blocker()) {
        Logger::warning("Cannot apply update: " + *blocker);
        return std::nullopt;
    }
    std::filesystem::path folder;
    try {
        folder = work_dir();
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to prepare update: ") + error.what());
        return std::nullopt;
    }
    if (platform == "windows") return apply_update_windows(setup_, folder, new_binary_path);
    if (platform == "linux") return apply_update_linux(setup_, folder, new_binary_path);
    return apply_update_macos(setup_, folder, new_binary_path);
}

bool AutoUpdater::execute_update(const HandOver& handover) {
    Logger::info("Starting the update: " + handover.command_text);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    try {
        spawn_process(handover.argv, {.working_dir = handover.script.parent_path(),
                                      .new_session = true,
                                      .quiet_input = true,
                                      .close_other_files = true,
                                      .output_fd = quiet,
                                      .error_fd = quiet});
    } catch (const std::exception& error) {
        if (quiet >= 0) ::close(quiet);
        Logger::error(std::string("Failed to start the update: ") + error.what());
        return false;
    }
    if (quiet >= 0) ::close(quiet);
    if (window_ != nullptr) window_->stop();
    return true;
}

}  // namespace quelt
