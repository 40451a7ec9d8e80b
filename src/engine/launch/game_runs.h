#pragma once
// The games this launcher started and that have not ended, by version key, and how the last run
// of each version ended. One registry per process (GameRuns::instance()), never destroyed, so
// the watcher threads of games may report to it at any time. Thread-safe. The launch reserves a
// key before its long preparation, so a second start of the same version is refused at once;
// other versions may run at the same time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/launch/game_process.h"
#include "engine/launch/run_output.h"

namespace quelt {

class Versions;

struct GameRun {
    std::uint64_t id = 0;
    std::string version_key;
    std::string version_name;
    int pid = 0;  // also its process group
    std::filesystem::path output_file;
    std::filesystem::path game_dir;
    std::chrono::system_clock::time_point started;
    // What must not show when the run's output is read back (its access token).
    std::shared_ptr<const OutputMask> mask = std::make_shared<OutputMask>();
};

struct GameRunEnd {
    GameRun run;
    GameExit exit;
    bool stopped = false;  // the player asked for the stop
    std::optional<std::filesystem::path> crash_report;
    // Plain text, masked, one line: from the crash report or the output's last error line.
    // Empty after a normal end, and when nothing explains the error.
    std::string cause;
    std::int64_t seconds_played = 0;
    // A non-zero exit or a crash report, unless the player stopped the game.
    bool failed() const { return !stopped && (exit.code != 0 || crash_report.has_value()); }
};

// What the launch hands over once the game runs.
struct GameRunStart {
    std::string version_key;
    std::string version_name;
    std::filesystem::path game_dir;
    std::filesystem::path output_file;
    std::vector<std::string> secrets;
    // The catalogue whose record gets the time played; none: no record is kept.
    Versions* catalogue = nullptr;
};

class GameRuns {
public:
    static constexpr std::chrono::seconds STOP_GRACE{10};
    using Changed = std::function<void(const std::string& version_key)>;
    using Ended = std::function<void(const GameRunEnd&)>;

    static GameRuns& instance();

    // Claims `key` for a start and answers the claim's number; 0 while a game of it is starting
    // or running.
    std::uint64_t reserve(const std::string& key);
    // Gives up the claim `claim` (a start that failed before its game ran). A claim that became
    // a run, or was given up already, is left alone: the key may belong to a later start by now.
    void release(const std::string& key, std::uint64_t claim);
    // Starts the game under the reservation of `start.version_key` through `spawn`, which gets the
    // end callback and answers the process id (or throws: the reservation then stays for the
    // caller to release). Stamps the record's last start. Returns the run.
    GameRun start(const GameRunStart& start, const std::function<int(std::function<void(GameExit)>)>& spawn);

    bool is_running(const std::string& key) const;
    std::optional<GameRun> running(const std::string& key) const;
    std::vector<GameRun> all_running() const;
    // How the last run of `key` ended, during this process's life.
    std::optional<GameRunEnd> last_end(const std::string& key) const;
    // The end of run `id`, once it has ended.
    std::optional<GameRunEnd> end_of(std::uint64_t id) const;
    // Blocks until run `id` has ended (or `timeout` passed) and answers its end.
    std::optional<GameRunEnd> wait_for_end(std::uint64_t id, std::chrono::milliseconds timeout);

    // Ends the game of `key` with its whole process group (SIGTERM, SIGKILL after `grace`).
    // Its end then counts as the player's stop, not as an error. False when none runs.
    bool stop(const std::string& key, std::chrono::milliseconds grace = STOP_GRACE);

    // `changed` hears every start and end; `ended` every end, after the record was updated.
    // Called from the launching and watcher threads; after unsubscribe returns, no call is made.
    int subscribe(Changed changed, Ended ended);
    void unsubscribe(int id);

private:
    struct Entry;
    GameRuns() = default;
    void on_exit(const std::shared_ptr<Entry>& entry, GameExit exit);
    void finish(const std::shared_ptr<Entry>& entry, GameExit exit);
    void notify_changed(const std::string& key);

    mutable std::mutex mutex_;
    std::condition_variable ended_signal_;
    std::uint64_t next_id_ = 1;
    std::map<std::string, std::uint64_t> reserved_;
    std::uint64_t next_claim_ = 1;
    std::map<std::string, std::shared_ptr<Entry>> running_;
    std::map<std::string, GameRunEnd> last_ends_;
    std::map<std::uint64_t, GameRunEnd> ends_by_id_;

    std::recursive_mutex listeners_mutex_;
    int next_listener_ = 1;
    std::map<int, std::pair<Changed, Ended>> listeners_;
};

}  // namespace quelt
