#pragma once
// Where a version keeps its mods, resource packs and shader packs, whether the version can take
// mods at all, and which Modrinth loader key its mods are searched and updated with. Every
// version with a game folder has the pack folders; only mod-loader versions take mods.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/catalogue/version.h"

namespace quelt {

// The kinds of files a player brings into a version, each with a folder of its own.
enum class ContentKind { Mod, ResourcePack, ShaderPack };

struct ModFolders {
    std::filesystem::path game_dir;
    std::filesystem::path mods;           // game_dir / "mods"
    std::filesystem::path resourcepacks;  // game_dir / "resourcepacks"
    std::filesystem::path shaderpacks;    // game_dir / "shaderpacks"
    std::filesystem::path backups() const { return mods / ".backups"; }
    std::filesystem::path of(ContentKind kind) const;
};

// The record's folders, for plain game versions as for mod loaders; a relative `path` is taken
// below `minecraft_dir`. No `path`: no folders.
std::optional<ModFolders> mod_folders(const Version& record, const std::filesystem::path& minecraft_dir);

// Plain game versions ("minecraft") and records of packs not installed yet take no mods.
bool mods_supported(const Version& record);

// "fabric", "neoforge", "forge" or "quilt" from the record's launch version (else its client),
// or no value when neither names a loader.
std::optional<std::string> modrinth_loader_key(const Version& record);

// "Fabric" for "fabric", "NeoForge" for "neoforge"; "Unknown" without a key.
std::string loader_title(const std::optional<std::string>& key);

}  // namespace quelt
