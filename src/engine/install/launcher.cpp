/*
 * Maps loader ids to factories and hands out shared loaders, built on first request with the
 * current run. A built loader is kept until the cache is reset or the run changes, and one mutex
 * guards both the instances and the run pointer. Requested names are lower-cased before the
 * look-up. Ids that only the game library knows are listed as available, but there is no factory
 * to build them.
 */
#include "engine/install/launcher.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/install/curseforge_loader.h"
#include "engine/install/minecraft_loader.h"
#include "engine/install/modrinth_loader.h"
#include "engine/install/mod_loader_installer.h"
#include "engine/install/queltcraft_loader.h"
#include "gamelib/mod_loader.h"
#include "base/log/logger.h"
#include "base/text/text.h"

namespace quelt {

namespace {

// The run is an argument of the factory, not part of it, so one static table serves successive
// runs.
template <typename Installer>
Launcher::Factory make() {
    return [](RunContext* run) { return std::make_shared<Installer>(run); };
}

struct InstanceCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<BaseLoader>> instances;
    // Borrowed, not owned: it has to be replaced or released before the run is destroyed, because
    // the next loader built receives it.
    RunContext* run = nullptr;
};

InstanceCache& cache() {
    static InstanceCache instance;
    return instance;
}

// Compares exactly, so the id must already be lower case. The pointer stays valid because the
// table is static and constant.
const Launcher::Factory* factory_for(const std::string& id) {
    for (const auto& [known, factory] : Launcher::LOADERS())
        if (known == id && factory) return &factory;
    return nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, Launcher::Factory>>& Launcher::LOADERS() {
    static const std::vector<std::pair<std::string, Factory>> table{
        {"queltcraft", make<QueltCraftLoader>()},
        {"minecraft", make<MinecraftLoader>()},
        {"curseforge", make<CurseForgeLoader>()},
        {"modrinth", make<ModrinthLoader>()},
        {"fabric", make<FabricLoader>()},
        {"forge", make<ForgeLoader>()},
        {"neoforge", make<NeoForgeLoader>()},
        {"quilt", make<QuiltLoader>()},
    };
    return table;
}

bool Launcher::installs_packs(const std::string& id) {
    const std::string key = ascii_lower(id);
    return key == "queltcraft" || key == "modrinth" || key == "curseforge";
}

std::vector<std::string> Launcher::available_loader_ids() {
    std::vector<std::string> ids;
    for (const auto& [id, factory] : LOADERS())
        if (factory) ids.push_back(id);
    std::vector<std::string> extra;
    for (const auto& id : gamelib::list_mod_loaders()) {
        bool in_registry = std::any_of(LOADERS().begin(), LOADERS().end(), [&](const auto& entry) { return entry.first == id; });
        if (!in_registry) extra.push_back(id);
    }
    // Extras follow the table in sorted order, so the result does not depend on the order in which
    // the library lists them.
    std::sort(extra.begin(), extra.end());
    ids.insert(ids.end(), extra.begin(), extra.end());
    return ids;
}

std::shared_ptr<BaseLoader> Launcher::get_loader(const std::string& name) {
    const std::string id = ascii_lower(name);
    const Factory* factory = factory_for(id);
    if (!factory) {
        const std::string message = "No loader class defined for '" + name + "'.";
        Logger::error(message);
        throw std::invalid_argument(message);
    }
    auto& c = cache();
    RunContext* run = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (auto found = c.instances.find(id); found != c.instances.end()) return found->second;
        run = c.run;
    }
    // Built outside the lock: an installer's constructor may reach the network.
    auto built = (*factory)(run);
    std::lock_guard lock(c.mutex);
    if (c.run != run) return built;  // a new run began meanwhile: not kept for it
    // If another thread stored this id first, try_emplace keeps that loader and the one built here
    // is dropped, so both callers share the same instance.
    return c.instances.try_emplace(id, built).first->second;
}

std::vector<std::shared_ptr<BaseLoader>> Launcher::loaders() {
    std::vector<std::shared_ptr<BaseLoader>> result;
    for (const auto& id : available_loader_ids()) {
        // Ids known only to the game library have no factory, and get_loader would throw for them.
        if (!factory_for(id)) continue;
        try {
            result.push_back(get_loader(id));
        } catch (const std::exception& e) {
            Logger::warning("Installer '" + id + "' is not available: " + e.what());
        }
    }
    return result;
}

std::vector<std::string> Launcher::get_loader_versions(const std::string& id) { return get_loader(id)->versions(); }

// The run stays set, so the next request builds a new loader for the same run. Loaders that
// callers still hold live on through their shared_ptr.
void Launcher::reset_cache() {
    std::lock_guard lock(cache().mutex);
    cache().instances.clear();
}

void Launcher::use_context(RunContext* run) {
    std::lock_guard lock(cache().mutex);
    cache().run = run;
    // The kept loaders were built with the previous run, so none of them may be handed out for the
    // new one.
    cache().instances.clear();
}

void Launcher::release_context(RunContext* run) {
    std::lock_guard lock(cache().mutex);
    // A run that ends after another has taken over must not clear the newer run's pointer and
    // loaders.
    if (cache().run != run) return;
    cache().run = nullptr;
    cache().instances.clear();
}

}  // namespace quelt
