/*
 * Derives a version's content folders and its mod loader from the text fields of its record. Paths
 * are only composed here; nothing is created or checked on disk. Loader names are found as
 * substrings of lower-cased text, so names that contain one another need exact checks or a fixed
 * order.
 */
#include "engine/mods/mod_folders.h"
#include "base/text/text.h"

#include <cctype>

namespace quelt {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::optional<ModFolders> mod_folders(const Version& record, const std::filesystem::path& minecraft_dir) {
    if (!record.path || record.path->empty()) return std::nullopt;
    std::filesystem::path game_dir(*record.path);
    // A relative "versions/x" lands below minecraft_dir; an absolute path is taken as it is.
    if (game_dir.is_relative()) game_dir = minecraft_dir / game_dir;
    return ModFolders{game_dir, game_dir / "mods", game_dir / "resourcepacks", game_dir / "shaderpacks"};
}

std::filesystem::path ModFolders::of(ContentKind kind) const {
    switch (kind) {
        case ContentKind::Mod: return mods;
        case ContentKind::ResourcePack: return resourcepacks;
        case ContentKind::ShaderPack: return shaderpacks;
    }
    // Reached only by a value outside the enum; a new kind needs its own case above or it falls
    // back to the game folder.
    return game_dir;
}

bool mods_supported(const Version& record) {
    const std::string client = ascii_lower(record.client.value_or(""));
    // Pack records not installed yet have no loader; "curseforge" would pass for "forge" below.
    if (client == "minecraft" || client == "modrinth" || client == "curseforge") return false;
    for (const char* loader : {"fabric", "forge", "neoforge", "quilt", "queltcraft"})
        if (contains(client, loader)) return true;
    return false;
}

std::optional<std::string> modrinth_loader_key(const Version& record) {
    std::string source = ascii_lower(record.loader.value_or(""));
    // The client counts only when the loader is missing or empty; a loader text that names no
    // known loader gives no value even if the client would.
    if (source.empty()) source = ascii_lower(record.client.value_or(""));
    // The substring search below would otherwise find "forge" in it.
    if (source == "curseforge") return std::nullopt;
    // NeoForge before Forge: "neoforge" contains "forge".
    for (const char* key : {"fabric", "neoforge", "forge", "quilt"})
        if (contains(source, key)) return std::string(key);
    return std::nullopt;
}

std::string loader_title(const std::optional<std::string>& key) {
    if (!key || key->empty()) return "Unknown";
    if (*key == "neoforge") return "NeoForge";
    std::string title = *key;
    // toupper needs an unsigned char value, as a negative char is undefined behaviour.
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

}  // namespace quelt
