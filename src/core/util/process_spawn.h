#pragma once
// Starting helper programs (file browser, update scripts) without a shell: the argument list
// goes to the program as it is, so no path or name can turn into a command.
#include <string>
#include <vector>

namespace quelt {

// Starts `argv[0]` (searched in PATH) with the arguments and does not wait for it. The child is
// reaped in the background so no zombie is left. Returns false when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

}  // namespace quelt
