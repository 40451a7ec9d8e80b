/*
 * Follows each game from its reservation to its recorded end. A key moves from reserved_ to
 * running_ when the spawn has answered, and finish later takes it out and files the result by key
 * and by run id. The end may arrive on a watcher thread before start has recorded the process id,
 * so the Entry shared by both sides decides which of them calls finish. mutex_ guards the registry
 * and is released before the catalogue, the log or a listener is called; listeners have a lock of
 * their own.
 */
#include "engine/launch/game_runs.h"

#include "base/fs/atomic_file.h"
#include "base/log/logger.h"
#include "engine/catalogue/versions.h"
#include "engine/launch/crash_cause.h"

namespace quelt {

namespace {

// Enough of a crash report for its head, and of the output for its last error lines.
constexpr std::size_t REPORT_READ_BYTES = 64 * 1024;
constexpr std::size_t OUTPUT_READ_BYTES = 256 * 1024;

std::int64_t epoch_seconds(std::chrono::system_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

// A file that is missing or cannot be read gives empty text, so a run's end is still recorded
// without it.
std::string read_head(const std::filesystem::path& file, std::size_t bytes) {
    try {
        auto text = fs::read_file(file);
        if (!text) return {};
        if (text->size() > bytes) text->resize(bytes);
        return *text;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Kept alive by running_ and by the exit callback together, so it outlasts its removal from the
// map. The fields that change after the spawn are read and written under mutex_.
struct GameRuns::Entry {
    GameRun run;
    std::set<std::string> reports_before;
    Versions* catalogue = nullptr;
    bool registered = false;  // the start has recorded the process id
    bool stopped = false;
    std::optional<GameExit> early_exit;
};

GameRuns& GameRuns::instance() {
    // Never destroyed: watcher threads of games may still report while the process exits.
    static GameRuns* runs = new GameRuns();
    return *runs;
}

std::uint64_t GameRuns::reserve(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Both maps are checked under one lock, so two starts of the same key cannot both pass. Claims
    // count from 1, which leaves 0 free to mean refused.
    if (running_.count(key) || reserved_.count(key)) return 0;
    const std::uint64_t claim = next_claim_++;
    reserved_[key] = claim;
    return claim;
}

void GameRuns::release(const std::string& key, std::uint64_t claim) {
    std::lock_guard lock(mutex_);
    auto it = reserved_.find(key);
    // The number must match: if claim 1 was given up and a later start holds claim 2, a late
    // release of 1 changes nothing.
    if (it != reserved_.end() && it->second == claim) reserved_.erase(it);
}

GameRun GameRuns::start(const GameRunStart& start, const std::function<int(std::function<void(GameExit)>)>& spawn) {
    auto entry = std::make_shared<Entry>();
    entry->run.version_key = start.version_key;
    entry->run.version_name = start.version_name;
    entry->run.output_file = start.output_file;
    entry->run.game_dir = start.game_dir;
    entry->run.mask = std::make_shared<const OutputMask>(start.secrets);
    entry->catalogue = start.catalogue;
    // A report already there belongs to an earlier run.
    entry->reports_before = crash_report_names(start.game_dir);
    {
        std::lock_guard lock(mutex_);
        entry->run.id = next_id_++;
    }
    // Set before the spawn, because the exit callback may run at once and the time played is
    // counted from here.
    entry->run.started = std::chrono::system_clock::now();
    const int pid = spawn([this, entry](GameExit exit) { on_exit(entry, exit); });

    std::optional<GameExit> ended_already;
    GameRun run;
    {
        // One lock covers the whole handover. The key goes from reserved to running with no gap in
        // which reserve could succeed, and `registered` is set together with the look at
        // early_exit, so an exit is either found here or handled by on_exit, not both.
        std::lock_guard lock(mutex_);
        entry->run.pid = pid;
        entry->registered = true;
        reserved_.erase(start.version_key);
        running_[start.version_key] = entry;
        ended_already = entry->early_exit;
        run = entry->run;
    }
    if (entry->catalogue) {
        // The game is already running, so a catalogue error is logged and does not make the start
        // fail.
        try {
            entry->catalogue->mark_play_started(start.version_key, epoch_seconds(run.started));
        } catch (const std::exception& error) {
            Logger::warning("Could not record the start of " + start.version_key + ": " + error.what());
        }
    }
    notify_changed(start.version_key);
    // Comes after the start was stamped and announced, so even a game that ended immediately is
    // seen to start before it ends.
    if (ended_already) finish(entry, *ended_already);
    return run;
}

void GameRuns::on_exit(const std::shared_ptr<Entry>& entry, GameExit exit) {
    {
        std::lock_guard lock(mutex_);
        // The game ended before its start was recorded: the start finishes it.
        if (!entry->registered) {
            entry->early_exit = exit;
            return;
        }
    }
    finish(entry, exit);
}

void GameRuns::finish(const std::shared_ptr<Entry>& entry, GameExit exit) {
    GameRunEnd end;
    {
        std::lock_guard lock(mutex_);
        end.run = entry->run;
        end.stopped = entry->stopped;
    }
    end.exit = exit;
    // The system clock can be set back during a game; the time played then counts as 0 and not as
    // a negative number.
    end.seconds_played = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - end.run.started).count());
    end.crash_report = new_crash_report(end.run.game_dir, entry->reports_before);
    if (end.crash_report) {
        end.cause = crash_report_cause(read_head(*end.crash_report, REPORT_READ_BYTES));
    }
    // The output is consulted only when the crash report gave no cause and the exit code is not 0.
    if (end.cause.empty() && end.exit.code != 0) {
        end.cause = last_error_line(read_output_before(end.run.output_file, OutputMask(), OUTPUT_READ_BYTES).text);
    }
    // The run's mask covers both sources here, and goes first because a secret cut in half by the
    // shortening might no longer match.
    end.cause = short_cause(end.run.mask->mask(end.cause));
    Logger::info("Game of " + end.run.version_key + " ended: code=" + std::to_string(end.exit.code) +
                 (end.stopped ? " (stopped)" : "") + (end.crash_report ? " crash report " + end.crash_report->string() : "") +
                 " played=" + std::to_string(end.seconds_played) + "s");
    if (entry->catalogue) {
        try {
            entry->catalogue->add_time_played(end.run.version_key, end.seconds_played);
        } catch (const std::exception& error) {
            Logger::warning("Could not record the time played of " + end.run.version_key + ": " + error.what());
        }
    }
    {
        std::lock_guard lock(mutex_);
        auto it = running_.find(end.run.version_key);
        // Removes the key only while it still belongs to this run.
        if (it != running_.end() && it->second == entry) running_.erase(it);
        last_ends_[end.run.version_key] = end;
        ends_by_id_[end.run.id] = end;
    }
    ended_signal_.notify_all();
    notify_changed(end.run.version_key);
    std::lock_guard listeners(listeners_mutex_);
    // A copy: a listener may unsubscribe while it is called.
    const auto called = listeners_;
    for (const auto& [id, pair] : called) {
        if (pair.second) pair.second(end);
    }
}

bool GameRuns::is_running(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return running_.count(key) > 0;
}

std::optional<GameRun> GameRuns::running(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = running_.find(key);
    if (it == running_.end()) return std::nullopt;
    return it->second->run;
}

std::vector<GameRun> GameRuns::all_running() const {
    std::lock_guard lock(mutex_);
    std::vector<GameRun> runs;
    for (const auto& [key, entry] : running_) runs.push_back(entry->run);
    return runs;
}

std::optional<GameRunEnd> GameRuns::last_end(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = last_ends_.find(key);
    if (it == last_ends_.end()) return std::nullopt;
    return it->second;
}

std::optional<GameRunEnd> GameRuns::end_of(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = ends_by_id_.find(id);
    if (it == ends_by_id_.end()) return std::nullopt;
    return it->second;
}

std::optional<GameRunEnd> GameRuns::wait_for_end(std::uint64_t id, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a run that has already ended answers at once. An
    // unknown id waits out the whole timeout.
    ended_signal_.wait_for(lock, timeout, [&] { return ends_by_id_.count(id) > 0; });
    auto it = ends_by_id_.find(id);
    if (it == ends_by_id_.end()) return std::nullopt;
    return it->second;
}

bool GameRuns::stop(const std::string& key, std::chrono::milliseconds grace) {
    int group = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = running_.find(key);
        if (it == running_.end()) return false;
        // Marked before the signal goes out, so that finish, on another thread, already sees the
        // end as a stop.
        it->second->stopped = true;
        group = it->second->run.pid;
    }
    Logger::info("Stopping the game of " + key + " (process group " + std::to_string(group) + ")");
    return stop_process_group(group, grace);
}

int GameRuns::subscribe(Changed changed, Ended ended) {
    std::lock_guard lock(listeners_mutex_);
    const int id = next_listener_++;
    listeners_[id] = {std::move(changed), std::move(ended)};
    return id;
}

void GameRuns::unsubscribe(int id) {
    // Waits while another thread is calling listeners. The mutex is recursive, so a listener can
    // unsubscribe from inside its own call.
    std::lock_guard lock(listeners_mutex_);
    listeners_.erase(id);
}

void GameRuns::notify_changed(const std::string& key) {
    std::lock_guard lock(listeners_mutex_);
    const auto called = listeners_;
    for (const auto& [id, pair] : called) {
        if (pair.first) pair.first(key);
    }
}

}  // namespace quelt
