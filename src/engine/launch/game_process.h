#pragma once
// Starts the game as a process of its own: an argument list (no shell), a working folder, the
// launcher's environment, input from nowhere, its output and errors into the run's output file,
// in a process group (and session) of its own so the whole game can be stopped at once and it
// outlives the launcher. Call start_game_process; it throws when the program could not be started.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quelt {

// How the game ended: its exit code, or the signal that ended it (then `code` is 128 + signal,
// as a shell reports it).
struct GameExit {
    int code = 0;
    int signal = 0;
};

struct GameProcessOptions {
    // Becomes the game's standard output and error; -1: the streams the launcher had before it
    // captured its own into the log.
    int output_fd = -1;
    // Called once from a watcher thread when the game has ended; may run before the start returns.
    std::function<void(GameExit)> on_exit;
};

// Returns the process id (also the id of its process group) once the program runs. Throws
// std::system_error naming the program when the folder or the program cannot be used.
int start_game_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir,
                       const GameProcessOptions& options = {});

// Ends the process group `group`: SIGTERM now, SIGKILL for whatever is left after `grace`.
// Returns at once; false when no such group exists.
bool stop_process_group(int group, std::chrono::milliseconds grace);

}  // namespace quelt
