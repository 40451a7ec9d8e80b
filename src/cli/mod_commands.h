#pragma once
// `mods NAME ...`: lists, adds, removes, enables, disables and updates the mods of one installed
// version from the command line, through the same engine as the mods manager page.
#include <ostream>
#include <string>
#include <vector>

namespace quelt {
class AppCore;
}

namespace quelt::cli {

inline constexpr const char* MODS_USAGE = "mods NAME list [--json] | add PROJECT [VERSION_ID] | remove FILE | enable FILE | disable FILE | update [FILE]";

// `args` are the words after "mods". Answers an exit code (0 done, 1 failed, 2 wrong usage).
int run_mods_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quelt::cli
