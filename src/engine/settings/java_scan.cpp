// Java discovery for the settings and the version page: the machine's Java installations first,
// then the runtimes the launcher installed into the game folder.
#include "engine/settings/util_service.h"
#include "gamelib/gamelib.h"

namespace quelt {

JavaList UtilService::get_all_java() const {
    return gamelib::get_all_java(paths().minecraft_dir.string());
}

}  // namespace quelt
