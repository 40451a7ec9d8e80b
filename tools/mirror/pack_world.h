#pragma once
// The mirror's modpack sources: Modrinth search/project/version answers with a real .mrpack,
// CurseForge file metadata and downloads with an export zip and a loose manifest, and the
// maker's pack server with its pack list, file lists, POST downloads and a data.zip.
// Usage: `auto world = build_pack_world(folder, base_url); add_pack_routes(server, world);`
// and serve `folder` at "/" from the same server (URL paths equal file paths below it).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "loopback_server.h"
#include "zip_builder.h"

namespace quelt::mirror {

struct PackWorldOptions {
    std::string game_version = "1.20.1";  // the plain version the game world serves
    std::string fabric_loader_version = "0.14.21";
    // The CurseForge export's mod loader id ("forge-47.2.17"); empty: Fabric at the version above.
    std::string curseforge_loader_id;
};

struct ServedFile {
    std::string url;
    std::filesystem::path file;  // where it lies below the folder
    std::string sha1;
    std::string sha512;
    std::uint64_t size = 0;
};

struct PackWorld {
    std::filesystem::path folder;
    std::string base_url;
    std::string game_version;
    std::string fabric_loader_version;
    std::string curseforge_loader_id;

    // Modrinth
    std::string modrinth_pack_id = "QPACK001";
    std::string modrinth_pack_slug = "quelt-test-pack";
    std::string modrinth_pack_version_id = "QVER0001";
    ServedFile mrpack;
    json mrpack_index;  // its "modrinth.index.json"
    // `files[].path` of its index; the last is a server-only mod (`env.client` "unsupported").
    std::vector<std::string> mrpack_file_paths;
    std::vector<std::string> mrpack_override_targets;  // overrides/ members, prefix removed
    json modrinth_projects = json::object();   // id -> project answer
    json modrinth_versions = json::object();   // project id -> list of versions, newest first

    // CurseForge
    std::filesystem::path curseforge_zip;       // an export archive to import
    std::filesystem::path curseforge_manifest;  // a loose manifest with "overrides" beside it
    json curseforge_files = json::object();     // "project/file" -> metadata answer
    std::map<std::string, ServedFile> curseforge_downloads;  // "project/file" -> the file

    // The maker's pack server
    json pack_list = json::array();
    json pack_files = json::object();  // pack id (name and ver_id) -> list of file records

    // Every file served by name ("quelt-alpha-1.0.0.jar" -> where and what it is).
    std::map<std::string, ServedFile> mod_jars;

    // Endpoint overrides (keys of quelt::Endpoints) that point the launcher at this world.
    json endpoint_overrides;
};

// Writes every file of the world below `folder` as it must be served from `base_url`
// ("http://127.0.0.1:port").
PackWorld build_pack_world(const std::filesystem::path& folder, const std::string& base_url,
                           const PackWorldOptions& options = {});

// Publishes one more version of the Modrinth test pack, listed last, whose archive holds `index`
// and `members` (for broken or hostile packs in tests). Answers the archive's address.
std::string add_modrinth_pack_version(PackWorld& world, const std::string& version_id, const json& index,
                                      const ZipMembers& members = {});

// Adds the answers that are not plain files: Modrinth's API, CurseForge's metadata and download
// redirects, and the pack server's lists and POST downloads.
void add_pack_routes(LoopbackServer& server, const PackWorld& world);

}  // namespace quelt::mirror
