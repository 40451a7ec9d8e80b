#pragma once
// The mod browser's world, added to a pack world: enough mods for several pages of results,
// mods of another loader and game version (so the facets matter), a library other mods
// require, a mod with an update, one whose update does not match its hash, and a few dozen
// modpacks for the modpacks page. Call add_mod_world(world) after build_pack_world.
#include <string>

#include "pack_world.h"

namespace quelt::mirror {

struct ModWorldIds {
    static constexpr const char* LIBRARY = "QLIBRARY";      // "Quelt Library", needed by the addon
    static constexpr const char* CORE = "QCOREMOD";         // "Quelt Core", needed by the addon by version id
    static constexpr const char* ADDON = "QADDON01";        // "Quelt Addon": requires both above
    static constexpr const char* UPDATABLE = "quelt_updatable";   // 1.0.0 installed, 1.1.0 published
    static constexpr const char* TAMPERED = "quelt_tampered";     // 1.1.0's file does not match its SHA-1
    static constexpr const char* FORGE_ONLY = "QFORGE01";
    static constexpr int FILLER_MODS = 45;
    static constexpr int FILLER_MODPACKS = 60;
};

void add_mod_world(PackWorld& world);

// `count` more Fabric mods of the world's game version ("Bench Mod 0001"...), each with its own
// picture and one version, all sharing one jar: for measuring long result lists.
void add_many_mods(PackWorld& world, int count);

// A genuine Fabric mod jar of `id` at `version`.
std::string fabric_mod_jar(const PackWorld& world, const std::string& id, const std::string& name,
                           const std::string& version);

}  // namespace quelt::mirror
