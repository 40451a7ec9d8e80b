#pragma once
// Moving versions between launchers from the command line: `export-mrpack` writes a version as a
// Modrinth pack, `install-mrpack` installs a pack file from disk, `import-instance` takes over an
// instance of another launcher.
#include <ostream>
#include <string>
#include <vector>

namespace quelt {
class AppCore;
}

namespace quelt::cli {

// `args`: NAME OUT.mrpack [--with-saves]
int export_mrpack_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `args`: NAME FILE.mrpack
int install_mrpack_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `args`: NAME PATH (a folder or a .zip)
int import_instance_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quelt::cli
