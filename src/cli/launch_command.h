#pragma once
// `launch NAME [--wait]`: starts a version with the default profile. Alone it prints the start
// notice and the path of the run's output file and returns while the game goes on. With --wait
// it prints the game's output as it comes (secrets masked), then on an error the cause and the
// crash report's path, and answers the game's exit code.
#include <ostream>
#include <string>
#include <vector>

namespace quelt {
class AppCore;
}

namespace quelt::cli {

int launch(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quelt::cli
