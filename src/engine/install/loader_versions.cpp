/*
 * Filters the game library's version list by type, and puts a mutex-guarded map in front of its
 * loader queries. A query looks in the map first, asks the library on a miss, and takes the lock a
 * second time to store the answer.
 */
#include "engine/install/loader_versions.h"

#include <map>
#include <mutex>
#include <utility>

#include "gamelib/gamelib.h"

namespace quelt {

namespace {

struct Kept {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::vector<gamelib::LoaderVersion>> lists;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

}  // namespace

std::vector<std::string> offered_game_versions(bool snapshots) {
    std::vector<std::string> ids;
    for (const auto& entry : gamelib::get_version_list()) {
        // An entry without a type reads as an empty string, matches neither kind and is left out.
        const std::string type = entry.value("type", std::string());
        if (type == "release" || (snapshots && type == "snapshot")) ids.push_back(entry.value("id", std::string()));
    }
    return ids;
}

std::vector<gamelib::LoaderVersion> published_loader_versions(const std::string& loader_id,
                                                              const std::string& game_version) {
    const auto key = std::make_pair(loader_id, game_version);
    {
        std::lock_guard lock(kept().mutex);
        // The result is copied while the lock is still held, so clearing the map later cannot
        // touch it. An empty list counts as a hit too.
        if (auto found = kept().lists.find(key); found != kept().lists.end()) return found->second;
    }
    // Fetched outside the lock: two dialogs asking at once both fetch, and one answer is kept.
    auto list = gamelib::get_mod_loader(loader_id)->list_loader_versions(game_version);
    std::lock_guard lock(kept().mutex);
    // If another thread stored this key meanwhile, try_emplace keeps that list and this one is
    // dropped.
    return kept().lists.try_emplace(key, std::move(list)).first->second;
}

void forget_published_loader_versions() {
    std::lock_guard lock(kept().mutex);
    kept().lists.clear();
}

}  // namespace quelt
