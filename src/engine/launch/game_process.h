#pragma once
// Starts the game as a process of its own: an argument list (no shell), a working folder, the
// launcher's environment, input from nowhere. The launcher does not wait for it and it outlives
// the launcher. Call start_detached_process; it throws when the program could not be started.
#include <filesystem>
#include <string>
#include <vector>

namespace quelt {

// Returns once the program runs (its exec succeeded). Throws std::system_error naming the
// program when the folder or the program cannot be used.
void start_detached_process(const std::vector<std::string>& command, const std::filesystem::path& working_dir);

}  // namespace quelt
