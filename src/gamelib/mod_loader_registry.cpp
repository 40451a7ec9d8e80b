// Which mod loaders the game library offers. The loaders register here as they are built.
#include "gamelib/errors.h"
#include "gamelib/mod_loader.h"

namespace quelt::gamelib {

std::vector<std::string> list_mod_loaders() { return {}; }

std::unique_ptr<ModLoader> get_mod_loader(const std::string& id) {
    throw GameLibError("Mod loader '" + id + "' is not supported");
}

}  // namespace quelt::gamelib
