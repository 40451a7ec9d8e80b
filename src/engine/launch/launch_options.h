#pragma once
// The pure part of a launch: the options handed to the game library's launch command, built from
// a record, a profile and the memory settings, and the server to join normalised for the game
// version. Nothing here starts a process, so each rule can be checked with a table of cases.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "base/text/json_text.h"

namespace quelt {

class Config;
class Version;

// Whole gigabytes from the settings; no value when unset or not a whole number above 0.
struct MemoryDefaults {
    std::optional<long long> min_gb;
    std::optional<long long> max_gb;

    static MemoryDefaults from(const Config& config);
};

// The launch options of a record for a profile, in the order later keys override earlier ones.
// Creates the record's game folder. Throws std::runtime_error when the record has no `path`.
json build_launch_options(const Version& record, const json& profile, const std::filesystem::path& minecraft_dir,
                          const MemoryDefaults& memory);

// The record's game folder: `path` as it stands when absolute, else below the game folder.
std::filesystem::path record_game_directory(const Version& record, const std::filesystem::path& minecraft_dir);

struct ServerAddress {
    std::string host;
    long long port = 25565;
};

struct NormalisedServer {
    json options;
    std::optional<ServerAddress> server;
};

// Reads `server` (mapping or text) or `serverHost`/`serverPort`. In legacy mode the options keep
// `server` (text) and `port` (decimal text) for the library's --server/--port; otherwise both go,
// and the caller joins through quick play. `serverHost`/`serverPort` never reach the library.
NormalisedServer normalize_server(const json& options, bool legacy);

// The first three all-digit dot-separated parts of a game version, filled with zeros.
std::array<long long, 3> version_triplet(const std::string& mc_version);
// Whether the game joins a server through quick play (1.20.0 and later).
bool uses_quick_play(const std::string& mc_version);

}  // namespace quelt
