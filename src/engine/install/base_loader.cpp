/*
 * Carries out the steps that installers share. A derived installer wraps its work in
 * within_install_session, gets the plain game or a mod loader through the game library, and
 * reports through the run when there is one. Whether something is installed is judged by the
 * version's JSON in the versions folder, and that test decides if the library is asked to install
 * at all. The folders are fixed when the object is built. verify_and_repair_version stands apart
 * from the install path: it works through integrity_checker_ and goes from cheap checks to a
 * repair.
 */
#include "engine/install/base_loader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/context/run_context.h"
#include "engine/install/install_callback.h"
#include "engine/settings/util_service.h"
#include "gamelib/gamelib.h"
#include "base/log/logger.h"
#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

// Both folders are read once here, so a loader keeps working on them if the settings change later.
// integrity_checker_ is built from minecraft_dir_, so that member must stay declared before it.
BaseLoader::BaseLoader(RunContext* run)
    : run_(run),
      minecraft_dir_(util::minecraft_dir()),
      install_dir_(util::games_path()),
      integrity_checker_(minecraft_dir_) {}

// Walks the whole tree once for each name, so the order of the names outranks depth: a "java.exe"
// far down is returned before a "java" near the top. A missing folder gives no value.
std::optional<std::string> BaseLoader::find_java_executable(const stdfs::path& dir) {
    std::error_code ec;
    if (!stdfs::is_directory(dir, ec)) return std::nullopt;
    for (const char* wanted : {"java.exe", "java", "MinecraftJava.exe"}) {
        // Links to folders are not followed, so a link cycle in a runtime cannot trap the search.
        stdfs::recursive_directory_iterator it(dir, stdfs::directory_options::skip_permission_denied, ec), end;
        // The error-code forms keep a disk error from throwing; a failed step ends the walk for
        // this name only.
        for (; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == wanted && it->is_regular_file(ec)) return it->path().string();
        }
        // The loop above stops on a set error, so the next name must start without one.
        ec.clear();
    }
    return std::nullopt;
}

// Goes from the game version to a runtime name, then to the executable, installing the runtime in
// between if it is not found. A failed look-up of the name gives no value, but an error thrown by
// the installation itself reaches the caller.
std::optional<std::string> BaseLoader::get_version_java_path(const std::string& version) {
    const std::string version_key = IntegrityChecker::_extract_minecraft_version(version);
    const std::string mc = minecraft_dir_.string();
    std::string runtime_name;
    try {
        auto runtime = gamelib::get_version_runtime_info(version_key, mc);
        if (runtime && runtime->is_object()) runtime_name = runtime->value("name", std::string());
    } catch (const std::exception& e) {
        Logger::warning("Could not get runtime info for " + version_key + ": " + e.what());
        return std::nullopt;
    }
    // Covers an answer without a value, one that is not an object and one without a "name".
    if (runtime_name.empty()) {
        Logger::warning("No runtime found for Minecraft " + version_key);
        return std::nullopt;
    }
    // Asked before and after the installation. A throw counts as "not found", so the first call
    // leads on to the installation and the second to the search by file name.
    auto executable = [&]() -> std::optional<std::string> {
        try {
            return gamelib::get_executable_path(runtime_name, mc);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (auto java = executable()) return java;

    Logger::info("Installing Java runtime " + runtime_name + " for Minecraft " + version_key);
    update_progress("Installing Java runtime " + runtime_name);
    gamelib::install_jvm_runtime(runtime_name, mc, callbacks_or_none());
    if (auto java = executable()) return java;
    // Last resort when the library does not name an executable even after installing: look for one
    // by file name below the runtime's folder.
    return find_java_executable(minecraft_dir_ / "runtime" / runtime_name);
}

stdfs::path BaseLoader::loaders_path(const std::optional<std::string>& version_id) const {
    auto versions = minecraft_dir_ / "versions";
    return version_id ? versions / *version_id : versions;
}

// For "1.20.1" this tests versions/1.20.1/1.20.1.json; without an id it only asks whether the
// versions folder exists. A file system error counts as not there.
bool BaseLoader::loader_exists(const std::optional<std::string>& version_id) const {
    std::error_code ec;
    if (!version_id) return stdfs::exists(loaders_path(), ec);
    // The version's JSON goes in place last: a folder without it is an interrupted install that
    // the next install resumes.
    return stdfs::is_regular_file(loaders_path(version_id) / (*version_id + ".json"), ec);
}

std::optional<gamelib::InstallCallbacks> BaseLoader::install_callback() const {
    if (!run_) {
        Logger::warning("App instance is not initialised; install callbacks unavailable");
        return std::nullopt;
    }
    return std::make_shared<InstallCallback>(run_->progressbar(), run_->texts())->get_install_callbacks();
}

// The library calls take a callbacks object in any case, so without a run they get a default one.
gamelib::InstallCallbacks BaseLoader::callbacks_or_none() const { return install_callback().value_or(gamelib::InstallCallbacks{}); }

void BaseLoader::start_install_session() const {
    if (run_) run_->open_install_session();
}

// The cache is dropped without a run too, and after a failed install, since within_install_session
// closes on both ways out.
void BaseLoader::close_install_session() const {
    if (run_) run_->close_install_session();
    IntegrityChecker::drop_installed_cache();
}

// The normal close stands after the try block: inside it, a close that threw would be run a second
// time by the handler.
void BaseLoader::within_install_session(const std::function<void()>& work) const {
    start_install_session();
    try {
        work();
    } catch (...) {
        close_install_session();
        throw;
    }
    close_install_session();
}

// An existing folder is fine; one that cannot be created throws.
stdfs::path BaseLoader::get_game_path(const std::string& version_id) const {
    auto path = install_dir_ / version_id;
    stdfs::create_directories(path);
    return path;
}

void BaseLoader::update_progress(const std::string& status, double progress, double max_progress) const {
    if (run_) run_->progressbar().show(status, progress, max_progress);
}

// Only the JSON's presence is tested here, not the files it lists; checking those is left to
// verify_and_repair_version.
void BaseLoader::_install_minecraft_if_needed(const std::string& mc_version) {
    if (loader_exists(mc_version)) {
        Logger::info("Minecraft " + mc_version + " already installed");
        return;
    }
    Logger::info("Installing Minecraft " + mc_version);
    update_progress("Installing Minecraft " + mc_version);
    gamelib::install_minecraft_version(mc_version, minecraft_dir_.string(), callbacks_or_none());
}

std::shared_ptr<const gamelib::ModLoader> BaseLoader::_get_mod_loader_instance(const std::string& loader_id) const {
    try {
        return gamelib::get_mod_loader(loader_id);
    } catch (const std::exception& e) {
        Logger::error("Failed to get mod_loader '" + loader_id + "': " + e.what());
        if (run_) run_->alert().show_alert(run_->trans("missing_mod_loader_support"), true);
        throw;
    }
}

namespace {

// Packs name a loader version in several spellings: "47.1.106", "1.20.1-47.1.106" or
// "1.20.1-forge-47.1.106". The one the loader publishes, or empty when none matches.
std::string published_spelling(const std::vector<std::string>& published, std::string asked, const std::string& game) {
    auto listed = [&](const std::string& text) { return std::find(published.begin(), published.end(), text) != published.end(); };
    if (listed(asked)) return asked;
    // The cuts add up and the list is asked after each one. For game "1.20.1",
    // "1.20.1-forge-47.1.106" becomes "forge-47.1.106" and then "47.1.106". A loader that
    // publishes the long spelling matches before anything is cut.
    for (const std::string prefix : {game + "-", std::string("forge-"), std::string("neoforge-")}) {
        if (!asked.starts_with(prefix)) continue;
        asked = asked.substr(prefix.size());
        if (listed(asked)) return asked;
    }
    return {};
}

}  // namespace

std::pair<std::string, std::string> BaseLoader::_install_mod_loader(const std::string& mc_version,
                                                                    const std::string& loader_id,
                                                                    const std::optional<std::string>& loader_version,
                                                                    const std::optional<std::string>& java_path) {
    auto mod_loader = _get_mod_loader_instance(loader_id);
    const std::string loader_name = mod_loader->get_name();

    // A version that was asked for is installed exactly or not at all: a silent swap would leave a
    // pack with a loader its mods were not made for.
    std::string actual;
    if (loader_version && !loader_version->empty()) {
        const std::string asked = trim_whitespace(*loader_version);
        // Tested before the published list is fetched, so a version already on disk does not
        // depend on that list.
        if (loader_exists(mod_loader->get_installed_version(mc_version, asked))) {
            actual = asked;
        } else {
            actual = published_spelling(mod_loader->get_loader_versions(mc_version), asked, mc_version);
            if (actual.empty())
                throw std::runtime_error(loader_name + " " + asked + " is not available for Minecraft " + mc_version);
        }
    } else {
        actual = mod_loader->get_latest_loader_version(mc_version);
    }

    const std::string launch_version = mod_loader->get_installed_version(mc_version, actual);
    // Needed although an asked version was tested above: "1.20.1-47.1.106" may only now have
    // become "47.1.106", whose launch version can be there already. The newest version is tested
    // here for the first time.
    if (loader_exists(launch_version)) {
        Logger::info(loader_name + " " + actual + " already installed, skipping");
        return {launch_version, actual};
    }
    // Without a Java of the caller's, the library installs the runtime the game version needs in
    // the same download as the game and the loader; the caller finds it installed afterwards.
    Logger::info("Installing " + loader_name + " " + actual + " for Minecraft " + mc_version);
    update_progress("Installing " + loader_name + " " + actual);
    mod_loader->install(mc_version, minecraft_dir_.string(), actual, callbacks_or_none(), java_path);
    return {launch_version, actual};
}

// Each step runs only when the one before did not settle the matter: installed at all, quick
// check, full check, repair. A version that is not installed gives false without a repair, and the
// user sees alerts only once a repair begins.
bool BaseLoader::verify_and_repair_version(const std::string& version_id, const std::optional<std::string>& mc_version) {
    try {
        Logger::info("Verifying version: " + version_id);
        if (!integrity_checker_._is_version_installed(version_id)) {
            Logger::warning("Version " + version_id + " is not installed");
            return false;
        }
        if (integrity_checker_.quick_check_version(version_id, mc_version, true)) {
            Logger::info("Quick integrity check passed for " + version_id);
            return true;
        }
        if (integrity_checker_.check_version(version_id, mc_version).valid) {
            Logger::info("Version " + version_id + " is valid");
            return true;
        }
        Logger::warning("Version " + version_id + " has issues, attempting repair...");
        if (run_) run_->alert().show_alert("Repairing " + version_id + "...");
        // The repair's own answer becomes the result; the version is not checked again here.
        bool repaired = integrity_checker_.repair_version(version_id, callbacks_or_none());
        if (repaired) {
            Logger::info("Version " + version_id + " successfully repaired");
            if (run_) run_->alert().show_alert("Version " + version_id + " repaired successfully");
        } else {
            Logger::error("Failed to repair version " + version_id);
            if (run_) run_->alert().show_alert("Failed to repair " + version_id + ". Please reinstall.", true);
        }
        return repaired;
    } catch (const std::exception& e) {
        // The checker answers rather than throws; anything else (a full disk while logging) must
        // still not turn a check into a crash of the launch.
        Logger::error("Verifying " + version_id + " failed: " + e.what());
        return false;
    }
}

}  // namespace quelt
