#pragma once
// The registry of installers: maps a registry id ("minecraft", "fabric", ...) to one shared
// installer instance. Ask Launcher::get_loader(id) with any capitalisation. The hub hands the
// registry its run context when it is built, which empties the cache, so installers are rebuilt
// for the paths then in force and reach that run; without one they speak only to the log.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/install/base_loader.h"

namespace quelt {

class RunContext;

class Launcher {
public:
    using Factory = std::function<std::shared_ptr<BaseLoader>(RunContext*)>;

    // Every registry id in its fixed order. An id whose installer is not built yet has no
    // factory: it is not offered, and asking for it fails as for an unknown id.
    static const std::vector<std::pair<std::string, Factory>>& LOADERS();

    // Whether the id's installer installs packs: it writes the pack's record and hands the game
    // itself to one of the other installers. Any capitalisation.
    static bool installs_packs(const std::string& id);
    // The ids with an installer, then the library's further mod loader ids, those sorted.
    static std::vector<std::string> available_loader_ids();
    // Throws std::invalid_argument "No loader class defined for '<name>'." for an unknown id;
    // an installer whose construction fails throws what it threw.
    static std::shared_ptr<BaseLoader> get_loader(const std::string& name);
    // One installer per registry id that can be built now; an installer whose mod loader the
    // library lacks is left out (and logged) so the others stay usable.
    static std::vector<std::shared_ptr<BaseLoader>> loaders();
    static std::vector<std::string> get_loader_versions(const std::string& id);
    static void reset_cache();
    // Installers built from now on get `run`; the cache is emptied. `release_context` forgets
    // `run` (and empties the cache) unless another run took its place meanwhile.
    static void use_context(RunContext* run);
    static void release_context(RunContext* run);
};

}  // namespace quelt
