#include "gamelib/loaders/launch_version_install.h"

#include <optional>

#include "base/fs/atomic_file.h"
#include "gamelib/errors.h"
#include "gamelib/platform.h"
#include "gamelib/version_install.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

void install_launch_version(const GameTree& tree, const std::string& id, json document,
                            const InstallCallbacks& callbacks, bool with_runtime) {
    if (!is_safe_version_id(id)) throw GameLibError("Invalid version id: '" + id + "'");
    document["id"] = id;
    const bool folder_existed = stdfs::exists(tree.version_dir(id));
    const std::optional<std::string> previous_json = fs::read_file(tree.version_json(id));
    try {
        // The new JSON waits beside the version until its files are in; without the old one in
        // place meanwhile, an interrupted reinstall is resumed next time, not trusted.
        fs::write_file_atomic(tree.version_json_pending(id), dump_json_file(document, NonAscii::Keep));
        std::error_code ignored;
        stdfs::remove(tree.version_json(id), ignored);
        install_version(id, tree, current_platform(), callbacks, with_runtime);
    } catch (...) {
        std::error_code ignored;
        stdfs::remove(tree.version_json_pending(id), ignored);
        if (!folder_existed) {
            stdfs::remove_all(tree.version_dir(id), ignored);
        } else if (previous_json) {
            fs::write_file_atomic(tree.version_json(id), *previous_json);
        }
        throw;
    }
}

}  // namespace quelt::gamelib
