#pragma once
// Starting programs that outlive the call (the game, the file browser, update scripts) without a
// shell: the argument list goes to the program as it is, so no path or name can turn into a
// command. The child is reaped in the background, so no zombie is left.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quelt {

struct SpawnOptions {
    std::filesystem::path working_dir;  // empty: the launcher's own
    bool new_session = false;            // leave the launcher's session (the game survives it)
    bool quiet_input = false;            // standard input from /dev/null
    bool close_other_files = false;      // the launcher's log, sockets and pipes stay with it
    int output_fd = -1;                  // becomes the program's standard output (-1: the launcher's)
    int error_fd = -1;                   // becomes the program's standard error (-1: the launcher's)
    // Called once on the reaper thread with the wait status (as waitpid gives it) when the program
    // has ended. It may run before spawn_process returns; the launcher's exit skips it.
    std::function<void(int wait_status)> on_exit;
};

// Starts `argv[0]` (searched in PATH when it holds no "/") and returns its process id once it
// runs. With new_session the id is also that of its own process group. Throws
// std::system_error naming the program when it or the folder cannot be used.
int spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// The same for callers that only need to know whether it started.
bool spawn_detached(const std::vector<std::string>& argv);

}  // namespace quelt
