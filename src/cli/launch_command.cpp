/*
 * Turns the words after `launch` into a started version and an exit code. The version is looked up
 * and handed to start_version, and the run that start registered is then fetched from GameRuns by
 * the version's id, so this lookup has to come after the start. When waiting, a polling loop
 * copies the run's output file to out until the run has ended and the file is drained. Exceptions
 * from the start or the polling end up in one handler that logs them and returns a failure code.
 */
#include "launch_command.h"

#include <chrono>

#include "base/log/logger.h"
#include "cli_commands.h"
#include "engine/catalogue/versions.h"
#include "engine/launch/game_runs.h"
#include "engine/launch/version_actions.h"
#include "engine/session/app_core.h"

namespace quelt::cli {

namespace {

std::optional<Version> find_record(const std::string& name) {
    auto& versions = Versions::instance();
    // A match by name wins; the same text is tried as an id only when no version bears that name.
    if (auto record = versions.get_by_name(name)) return record;
    return versions.get(name);
}

// The run the start just made: still running, or already ended.
std::optional<GameRun> started_run(const std::string& key) {
    auto& runs = GameRuns::instance();
    // Running is asked before ended: a game that quits between the two calls is still found by the
    // second one.
    if (auto run = runs.running(key)) return run;
    if (auto end = runs.last_end(key)) return end->run;
    return std::nullopt;
}

int follow(AppCore& app, const GameRun& run, std::ostream& out) {
    constexpr auto POLL = std::chrono::milliseconds(200);
    OutputFollower follower(run.output_file, *run.mask);
    for (;;) {
        // Waits at most 200 ms, so output appears in small steps. The end is fetched before the
        // file is read, and the reads after it pick up the last lines.
        auto end = GameRuns::instance().wait_for_end(run.id, POLL);
        out << follower.read_new(false);
        if (!end) {
            out.flush();
            continue;
        }
        // Reads repeat until one comes back empty, so the error notice below follows all the
        // remaining output.
        for (std::string rest = follower.read_new(true); !rest.empty(); rest = follower.read_new(true)) out << rest;
        if (end->failed()) {
            const std::string cause =
                end->cause.empty() ? app.trans("game_exit_code", {{"code", std::to_string(end->exit.code)}}) : end->cause;
            out << app.trans("game_stopped_with_error", {{"cause", cause}}) << '\n';
            if (end->crash_report) out << end->crash_report->string() << '\n';
        }
        out.flush();
        return end->exit.code;
    }
}

}  // namespace

int launch(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string name;
    bool wait = false;
    for (const auto& arg : args) {
        if (arg == "--wait") {
            wait = true;
        } else if (name.empty()) {
            name = arg;
        } else {
            err << "error: usage: queltlauncher-cli launch NAME [--wait]\n";
            return EXIT_USAGE;
        }
    }
    auto record = find_record(name);
    if (!record) {
        err << "error: no version named '" << name << "'\n";
        return EXIT_FAILURE_CODE;
    }
    try {
        Result result = start_version(*record, app);
        if (!result.status) {
            err << "error: " << result.text << '\n';
            return EXIT_FAILURE_CODE;
        }
        auto run = started_run(record->version_id);
        // A successful start without a registered run still counts as success; there is just no
        // output path to print.
        if (!run) {
            out << result.text << '\n';
            return EXIT_OK;
        }
        if (!wait) {
            out << result.text << '\n' << run->output_file.string() << '\n';
            return EXIT_OK;
        }
        // Standard output carries the game's own lines from here on.
        err << result.text << '\n';
        return follow(app, *run, out);
    } catch (const std::exception& e) {
        Logger::error("Launch of " + name + " failed: " + e.what());
        err << "error: " << e.what() << '\n';
        return EXIT_FAILURE_CODE;
    }
}

}  // namespace quelt::cli
