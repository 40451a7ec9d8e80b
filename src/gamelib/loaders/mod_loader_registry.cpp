// Which mod loaders the game library offers, by id.
#include "gamelib/errors.h"
#include "gamelib/loaders/forge_loader.h"
#include "gamelib/loaders/meta_loader.h"
#include "gamelib/mod_loader.h"

namespace quelt::gamelib {

// These ids must match the ones get_mod_loader compares against; a new loader needs an entry in
// both.
std::vector<std::string> list_mod_loaders() { return {"fabric", "forge", "neoforge", "quilt"}; }

// Ids match exactly, case included, so "Fabric" throws. The caller owns the returned loader.
std::unique_ptr<ModLoader> get_mod_loader(const std::string& id) {
    if (id == "fabric") return make_fabric_loader();
    if (id == "quilt") return make_quilt_loader();
    if (id == "forge") return make_forge_loader();
    if (id == "neoforge") return make_neoforge_loader();
    throw GameLibError("Mod loader '" + id + "' is not supported");
}

}  // namespace quelt::gamelib
