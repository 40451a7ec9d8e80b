#pragma once
// The command line over the whole demo mirror (two game versions, every loader, Modrinth with the
// mod world), with helpers the mods, pack and import tests share.
#include <filesystem>
#include <string>
#include <utility>

#include "cli_runner.h"
#include "demo_world.h"
#include "zip_builder.h"

namespace quelt::test {

class MirrorCli : public CliRunner {
public:
    // A small world by default; a test that needs fewer game versions or more files says so.
    explicit MirrorCli(mirror::DemoWorldOptions options = {.game_versions = {"1.20.4", "1.20.1"},
                                                           .asset_count = 3,
                                                           .plain_library_count = 2})
        : mirror(dir / "world", 0, std::move(options)) {
        mirror.start();
        mirror.write_endpoints_file(endpoints_file);
    }

    // A Fabric record for 1.20.1 written straight into the catalogue, for commands that only
    // need its folders; answers its game folder.
    std::filesystem::path add_fabric_record(const std::string& key, const std::string& name) {
        const auto game_dir = mc() / "games" / key;
        std::filesystem::create_directories(game_dir / "mods");
        const json record = {{"id", key},         {"name", name},
                             {"version", "1.20.1"}, {"loader", "fabric-loader-0.14.21-1.20.1"},
                             {"client", "Fabric"},  {"path", game_dir.string()},
                             {"loader_version", "0.14.21"}, {"force_update", false},
                             {"options", json::object()}, {"image", nullptr}};
        json catalogue = json::object();
        if (auto text = read_text(mc() / "versions.json"); !text.empty()) catalogue = json::parse(text);
        catalogue[key] = record;
        write_text(mc() / "versions.json", catalogue.dump(4));
        return game_dir;
    }

    // The bytes the mirror serves under this file name ("quelt_updatable-1.1.0.jar").
    std::string served(const std::string& file_name) const {
        return read_text(mirror.world().packs.mod_jars.at(file_name).file);
    }

    mirror::DemoMirror mirror;
};

}  // namespace quelt::test
