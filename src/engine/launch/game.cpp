/*
 * Takes a version record through the checks and preparation that end in a running game process. A
 * start claims the version, loads the profile, verifies the files, brings a pack in step with its
 * server where required, builds the options and launches. Ordinary refusals come back as a Result
 * with a translated message. The run key and name stored at the start are used later, when the
 * process is registered and its output file is created.
 */
#include "engine/launch/game.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/context/run_context.h"
#include "engine/launch/game_process.h"
#include "engine/launch/game_runs.h"
#include "engine/launch/run_output.h"
#include "engine/catalogue/versions.h"
#include "engine/launch/gpu_preference.h"
#include "engine/launch/launch_options.h"
#include "engine/install/integrity_checker.h"
#include "engine/install/base_loader.h"
#include "engine/install/launcher.h"
#include "engine/settings/util_service.h"
#include "engine/catalogue/version.h"
#include "engine/launch/version_actions.h"
#include "gamelib/gamelib.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "base/log/logger.h"
#include "base/text/text.h"

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace quelt {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds to the nearest millisecond instead of cutting off: 1.6 ms is logged as 2.
long long whole_ms(Clock::duration d) {
    return std::llround(std::chrono::duration<double, std::milli>(d).count());
}

// "std::runtime_error: message", so the log says what kind of failure it was.
std::string describe(const std::exception& e) {
    // `typeid` on a reference to a polymorphic class gives the type actually thrown, not
    // std::exception.
    std::string type = typeid(e).name();
#if defined(__GNUG__)
    int status = 0;
    // `__cxa_demangle` allocates its result with malloc, hence `std::free` as the deleter. If it
    // fails, the raw type name stays in the message.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.c_str(), nullptr, nullptr, &status), std::free);
    if (status == 0 && readable) type = readable.get();
#endif
    return type + ": " + e.what();
}

}  // namespace

Game::Game(RunContext* run) : run_(run), mc_dir_(util::minecraft_dir()) {}

// Compares in lower case, so "QueltCraft" from a record finds "queltcraft". A missing or unknown
// client falls back to the plain game's installer.
std::string Game::installer_id_for(const std::optional<std::string>& client) {
    const std::string id = ascii_lower(client.value_or("minecraft"));
    for (const auto& [known, factory] : Launcher::LOADERS())
        if (id == known) return id;
    return "minecraft";
}

Result Game::start(Version& record) {
    if (!run_) throw std::logic_error("The game cannot start before the application is built");
    auto& runs = GameRuns::instance();
    // Claimed before the slow steps below, so a second start of the same version is refused while
    // this one is still verifying or syncing. Zero means the claim was not granted.
    const std::uint64_t claim = runs.reserve(record.version_id);
    if (claim == 0) return {false, run_->trans("game_already_running", {{"version", record.name}})};
    // Whatever way the start ends, a claim that did not become a run is given back.
    struct Claim {
        GameRuns& runs;
        std::string key;
        std::uint64_t claim;
        // Runs on every early return below and also when a step throws, which is why the claim is
        // held by an object and not released by hand.
        ~Claim() { runs.release(key, claim); }
    } held{runs, record.version_id, claim};
    run_key_ = record.version_id;
    run_name_ = record.name;
    const auto t0 = Clock::now();
    auto profile = run_->get_default_profile_data();
    const auto t1 = Clock::now();
    if (!profile) return {false, run_->trans("no_default_profile")};
    // A refresh that failed leaves the old token; the game would start and then be refused by
    // every server, so the player hears it now. Playing without the network takes what is stored.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Tokens no key here opens are of another user or machine: only a new sign-in helps.
    if (account_tokens_unreadable(*profile))
        return {false, run_->trans("profile_sign_in_again", {{"profile", text_member(*profile, "name")}})};
    if (!run_->is_offline() && account_token_expired(*profile, now.count()))
        return {false, run_->trans("profile_token_expired", {{"profile", text_member(*profile, "name")}})};

    // May install the version and so change the record; the steps below must read the record's
    // fields after this call, not before.
    if (!verify(record)) return {false, run_->trans("version_integrity_check_failed", {{"version", record.name}})};
    const auto t2 = Clock::now();

    // Offline the pack server cannot be asked; the version starts with the files it has.
    if (record.force_update && !run_->is_offline()) {
        try {
            sync_version(record);
        } catch (const PackSyncError& e) {
            // A pack without one of its mods is not the pack its maker published: it does not start.
            Logger::error("Not starting " + record.name + ": " + e.what());
            return {false, run_->trans("syncing_files_failed", {{"version", record.name}, {"error", e.what()}})};
        }
    }
    const auto t3 = Clock::now();

    // Built only after verify and sync, since both can change the loader, version and options that
    // the launch is made from.
    json options = build_launch_options(record, *profile, mc_dir_, MemoryDefaults::from(run_->config()));
    const auto t4 = Clock::now();

    bool started = start_process(record.loader.value_or(""), record.version.value_or(""), options);
    const auto t5 = Clock::now();

    // The game may already be running here, so a failure while writing this log line is swallowed;
    // let out, it would make a successful start look failed.
    try {
        Logger::info("Launch timing: ver=" + record.version.value_or("None") + " loader=" + record.loader.value_or("None") +
                     " auth=" + std::to_string(whole_ms(t1 - t0)) + "ms verify=" + std::to_string(whole_ms(t2 - t1)) +
                     "ms sync=" + std::to_string(whole_ms(t3 - t2)) + "ms opts=" + std::to_string(whole_ms(t4 - t3)) +
                     "ms launch=" + std::to_string(whole_ms(t5 - t4)) + "ms total=" + std::to_string(whole_ms(t5 - t0)) + "ms");
    } catch (...) {
    }

    if (!started) return {false, run_->trans("version_integrity_check_failed", {{"version", record.name}})};
    if (record.is_queltcraft() && !record.is_home_pinned()) record.mark_home_pinned();
    return {true, run_->trans("version_starting", {{"version", record.name}})};
}

// Answers false for a record without a loader and for any std::exception on the way, so the caller
// has a single failure to handle. A version that is not installed is installed first, and then
// goes through the same check and repair as one that was.
bool Game::verify(Version& record) {
    try {
        if (!record.loader || record.loader->empty()) return false;
        auto installer = Launcher::get_loader(installer_id_for(record.client));
        IntegrityChecker checker(mc_dir_);
        if (!checker._is_version_installed(*record.loader)) {
            installer->install(record, {}, std::nullopt, record.loader_version);
            // The loader is read again because the installer may have replaced it, for instance a
            // plain loader name by the id of the version it created.
            if (!record.loader || !checker._is_version_installed(*record.loader)) return false;
        }
        return installer->verify_and_repair_version(*record.loader, record.version);
    } catch (const std::exception& e) {
        Logger::error("Game verify failed: " + describe(e));
        return false;
    }
}

// Builds the command and starts it; both kinds of failure are logged and answered with false. It
// can also run without a preceding `start`: the launch version then serves as the run's key.
bool Game::start_process(const std::string& launch_version, const std::string& mc_version, const json& options) {
    std::uint64_t run_id = 0;
    try {
        const bool quick_play = uses_quick_play(mc_version);
        auto normalised = normalize_server(options, !quick_play);

        const auto before = Clock::now();
        auto command = gamelib::get_minecraft_command(launch_version, mc_dir_.string(), normalised.options);
        Logger::info("Launch build command: loader=" + launch_version + " mc=" + mc_version +
                     " argv_len=" + std::to_string(command.size()) + " time=" + std::to_string(whole_ms(Clock::now() - before)) + "ms");
        // With quick play the server goes in as one argument at the end of the command: host
        // "lobby" and port 25565 give "lobby:25565".
        if (quick_play && normalised.server)
            command.insert(command.end(), {"--quickPlayMultiplayer",
                                           normalised.server->host + ":" + std::to_string(normalised.server->port)});

        apply_gpu_preference(normalised.options, command);

        // The null default makes a missing key, a null and a value of another type all yield an
        // empty text, which selects the main game folder below. The const `operator[]` is reached
        // only when the key is known to exist.
        std::string game_directory = options.value("gameDirectory", json(nullptr)).is_string()
                                         ? options["gameDirectory"].get<std::string>()
                                         : std::string();
        const std::filesystem::path working_dir = game_directory.empty() ? mc_dir_ : std::filesystem::path(game_directory);
        // The inner try separates a process that would not start from a command that could not be
        // built, so that the log names the right step.
        try {
            run_id = start_run(run_key_.empty() ? launch_version : run_key_, command, working_dir, options);
        } catch (const std::exception& e) {
            Logger::error("Failed to start Minecraft process: " + describe(e));
            return false;
        }
    } catch (const std::exception& e) {
        // Building the command failed (a broken version file): the launch fails like a failed start.
        Logger::error("Could not build the launch command for " + launch_version + ": " + describe(e));
        return false;
    }

    if (run_ && run_->config().get_text("close_launcher_on_game", "no") == "yes") {
        // A game that already ended with an error keeps the launcher open, to say why.
        run_->stop_after(std::chrono::seconds(CLOSE_LAUNCHER_DELAY_SEC), [run_id](RunContext& live) {
            auto end = GameRuns::instance().end_of(run_id);
            if (!end || !end->failed()) return true;
            live.alert().show_alert(live.trans("launcher_stays_open_game_error"));
            return false;
        });
    }
    return true;
}

std::uint64_t Game::start_run(const std::string& key, const std::vector<std::string>& command,
                              const std::filesystem::path& working_dir, const json& options) {
    const auto now = std::chrono::system_clock::now();
    // The file has to exist before the process does, because its descriptor is handed over as the
    // game's output.
    RunOutputFile output = create_run_output(run_output_folder(mc_dir_), UtilService::normalize_string(key), now);
    GameRunStart start{.version_key = key,
                       .version_name = run_name_.empty() ? key : run_name_,
                       .game_dir = working_dir,
                       .output_file = output.path,
                       .secrets = {},
                       .catalogue = nullptr};
    // A missing token or one that is not a text leaves the list of secrets empty.
    if (auto token = options.find("token"); token != options.end() && token->is_string())
        start.secrets.push_back(token->get<std::string>());
    // Set only when `start` has stored a version's key; otherwise the key is just a launch version
    // and the catalogue pointer stays null.
    if (!run_key_.empty()) start.catalogue = &Versions::instance();
    Logger::info("Game output of " + key + ": " + output.path.string());
    try {
        // GameRuns supplies the exit callback and this lambda passes it to the process, which ties
        // the game's end to the registered run. The lambda refers to locals of this method, so it
        // must not be kept beyond the call.
        GameRun run = GameRuns::instance().start(start, [&](std::function<void(GameExit)> on_exit) {
            return start_game_process(command, working_dir, {.output_fd = output.fd, .on_exit = std::move(on_exit)});
        });
        ::close(output.fd);
        // The descriptor belongs to this method and is closed on both paths, after a start and
        // after a failure; otherwise each launch would leave one open in the launcher.
        return run.id;
    } catch (...) {
        ::close(output.fd);
        throw;
    }
}

}  // namespace quelt
