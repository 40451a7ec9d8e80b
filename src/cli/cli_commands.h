#pragma once
// The commands of the launcher's command line, run against a built AppCore. parse_command checks
// the words first (usage errors need no game folder); run_command then does the work and answers
// with an exit code scripts can rely on.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quelt {
class AppCore;
}

namespace quelt::cli {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILURE_CODE = 1;
constexpr int EXIT_USAGE = 2;

struct Command {
    std::string name;  // "versions", "install", "install-modrinth", "import-curseforge", "install-queltcraft", "launch", "profiles", "add-offline", "set-default", "login", "remove-profile", "help"
    std::vector<std::string> args;
};

// The command, or no value after writing what is wrong to `err`.
std::optional<Command> parse_command(const std::vector<std::string>& words, std::ostream& err);
void print_usage(std::ostream& out);
int run_command(AppCore& app, const Command& command, std::ostream& out, std::ostream& err);
// A new version's name: not empty and not taken; says why on `err` otherwise.
bool name_is_free(AppCore& app, const std::string& name, std::ostream& err);

}  // namespace quelt::cli
