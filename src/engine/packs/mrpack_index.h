#pragma once
// Reading a Modrinth modpack archive's "modrinth.index.json": the game version, the mod loader
// the pack asks for and the files to fetch, each file's path already checked to stay inside the
// game directory and each file carrying the SHA-1 it must have. Also the pure mapping from the
// index's loader ids to loader keys and launch version ids.
// Usage: `auto index = read_mrpack_index(archive); index.minecraft; index.files`.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt::packs {

constexpr const char* MRPACK_INDEX_NAME = "modrinth.index.json";

class MrpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MrpackFile {
    std::string path;                          // relative to the game directory, "/" separators
    std::vector<std::string> downloads;        // addresses, in the index's order
    std::map<std::string, std::string> hashes;  // algorithm -> lower-case hex
    std::optional<std::uint64_t> file_size;
    json env;  // the index's env rules, null when absent

    std::optional<std::string> sha1() const;
    // False for a file whose `env.client` is "unsupported": a server-only mod, which can keep the
    // game from starting on a client.
    bool installs_on_client() const;
};

struct MrpackIndex {
    int format_version = 0;
    std::string game;
    std::string version_id;
    std::string name;
    std::string minecraft;                 // the game version
    std::optional<std::string> loader_id;  // "neoforge", "forge", "fabric-loader" or "quilt-loader"
    std::string loader_version;            // what the pack asks for; may be empty
    std::vector<MrpackFile> files;
};

// Index loader ids in the order of preference when a pack names several.
inline const std::vector<std::string> MRPACK_LOADER_IDS = {"neoforge", "forge", "fabric-loader", "quilt-loader"};

// Throws MrpackError when the index is not an object, names no game version, or lists a file
// entry that cannot be installed safely: not an object, without a path, with a path that would
// leave the game directory, or without a SHA-1 (the format requires one). The message names up to
// five such entries.
MrpackIndex parse_mrpack_index(const json& index);
// Reads the index of the archive at `archive`; throws MrpackError when it cannot.
MrpackIndex read_mrpack_index(const std::filesystem::path& archive);

// "fabric-loader" -> "fabric" and so on; no value for any other id.
std::optional<std::string> loader_key_for_index_loader(const std::string& loader_id);
// The launch version id for a loader: "fabric-loader-0.16.9-1.20.1", "1.20.1-forge-47.3.0",
// "neoforge-21.1.77"; the game version itself for any other id.
std::string build_launch_version(const std::string& loader_id, const std::string& game_version,
                                 const std::string& loader_version);

}  // namespace quelt::packs
