#include "engine/install/minecraft_loader.h"

#include <stdexcept>

#include "engine/catalogue/version.h"
#include "gamelib/gamelib.h"
#include "base/log/logger.h"

namespace quelt {

void MinecraftLoader::install(Version& record, const Completion& on_done, const std::optional<std::string>&,
                              const std::optional<std::string>&) {
    within_install_session([&] {
        if (!record.version || record.version->empty())
            throw std::invalid_argument("Version " + record.name + " names no game version to install");
        _install_minecraft_if_needed(*record.version);
        record.path = std::filesystem::absolute(get_game_path(record.version_id)).string();
        record.loader = record.version;
        record.client = get_name();
        record.save();
        if (on_done) on_done();
    });
}

std::vector<std::string> MinecraftLoader::versions() const {
    std::vector<std::string> ids;
    for (const auto& entry : gamelib::get_version_list()) {
        if (entry.value("type", std::string()) == "release") ids.push_back(entry.value("id", std::string()));
    }
    return ids;
}

bool MinecraftLoader::verify_and_repair_version(const std::string& version_id, const std::optional<std::string>& mc_version) {
    Logger::info("Verifying vanilla Minecraft version: " + version_id);
    if (!integrity_checker_._is_version_installed(version_id)) {
        Logger::warning("Vanilla Minecraft version " + version_id + " is not installed");
        return false;
    }
    // A failed light check used to end the launch, leaving a version that can never start again
    // short of a reinstall; the full check and repair that mod loader versions get fixes it instead.
    if (!integrity_checker_._check_version_manifest(version_id)) {
        Logger::warning("Version manifest missing for " + version_id);
        return BaseLoader::verify_and_repair_version(version_id, mc_version);
    }
    if (!integrity_checker_._check_version_jar(version_id)) {
        Logger::warning("Version JAR missing for " + version_id);
        return BaseLoader::verify_and_repair_version(version_id, mc_version);
    }
    // A deleted library or native archive stops the game at its start just as a missing jar does.
    if (!integrity_checker_._check_libraries(version_id)) {
        Logger::warning("Libraries missing for " + version_id);
        return BaseLoader::verify_and_repair_version(version_id, mc_version);
    }
    Logger::info("Vanilla Minecraft version " + version_id + " is valid");
    return true;
}

}  // namespace quelt
