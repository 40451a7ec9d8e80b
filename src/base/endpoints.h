#pragma once
// Every remote base address the launcher talks to, in one place. Defaults are the real public
// services; the JSON file named by QUELT_ENDPOINTS_FILE replaces any of them by key (tests and
// the local mirror use this). Values are read once and can be replaced whole at run time.
#include <string>

#include "base/text/json_text.h"

namespace quelt {

struct Endpoints {
    std::string mojang_meta = "https://piston-meta.mojang.com";          // version manifest
    std::string version_manifest = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
    std::string mojang_libraries = "https://libraries.minecraft.net";
    std::string mojang_resources = "https://resources.download.minecraft.net";
    std::string java_runtime_list =
        "https://launchermeta.mojang.com/v1/products/java-runtime/"
        "2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
    std::string fabric_meta = "https://meta.fabricmc.net";
    std::string fabric_maven = "https://maven.fabricmc.net";
    std::string quilt_meta = "https://meta.quiltmc.org";
    std::string quilt_maven = "https://maven.quiltmc.org/repository/release";
    std::string forge_maven = "https://maven.minecraftforge.net";
    std::string forge_files = "https://files.minecraftforge.net";
    std::string neoforge_maven = "https://maven.neoforged.net/releases";
    std::string modrinth_api = "https://api.modrinth.com/v2";
    std::string curseforge_site = "https://www.curseforge.com";
    std::string microsoft_login = "https://login.live.com";
    std::string xbox_user_auth = "https://user.auth.xboxlive.com";
    std::string xbox_xsts = "https://xsts.auth.xboxlive.com";
    std::string game_services = "https://api.minecraftservices.com";
    // Where a device code is entered when the device-code answer names no page.
    std::string microsoft_device_login = "https://www.microsoft.com/link";
    std::string avatar_service = "https://api.mineatar.io";
    std::string pack_server = QUELT_PACK_SERVER_URL "/";  // ends with "/": paths are appended as they stand
    std::string launcher_update = QUELT_PACK_SERVER_URL "/api/mods/launcher/update";  // + "/<platform>": the build
    std::string connectivity_host = "www.msftconnecttest.com";  // answered on port 80
    int connectivity_port = 80;

    // Applies the members of `overrides` whose keys match; unknown keys are ignored.
    void apply(const json& overrides);
    json to_json() const;
};

// The endpoints in force (defaults plus the QUELT_ENDPOINTS_FILE overrides, read on first use).
Endpoints endpoints();
// Replaces the endpoints in force, for tests and tools that run their own servers.
void set_endpoints(const Endpoints& value);

constexpr const char* ENDPOINTS_FILE_ENV = "QUELT_ENDPOINTS_FILE";

}  // namespace quelt
