// Moving versions between launchers from the command line: a version exported as a Modrinth pack
// and installed again from that file, and instances of the shared instance format imported for
// every loader, against the mirror.
#include <gtest/gtest.h>

#include <set>

#include "base/text/text.h"
#include "engine/packs/archive_member.h"
#include "mirror_cli.h"
#include "mod_world.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// Every regular file below `root` (relative, "/" separators) with its bytes.
std::map<std::string, std::string> files_below(const stdfs::path& root) {
    std::map<std::string, std::string> files;
    if (!stdfs::exists(root)) return files;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[stdfs::relative(entry.path(), root).generic_string()] = test::read_text(entry.path());
    return files;
}

std::set<std::string> members_of(const stdfs::path& archive) {
    const auto names = packs::archive_member_names(archive);
    return {names.begin(), names.end()};
}

TEST(TransferCommands, AnExportedPackInstallsToTheSameFilesWithKnownFilesAsDownloads) {
    test::MirrorCli w;
    auto installed = w.cli({"install", "Source", "fabric", "1.20.1"});
    ASSERT_EQ(installed.code, 0) << installed.err;
    ASSERT_EQ(w.cli({"mods", "Source", "add", mirror::ModWorldIds::ADDON}).code, 0);
    const auto source = w.mc() / "games" / "source";
    const std::string own_jar = mirror::make_zip({{"fabric.mod.json", R"({"schemaVersion":1,"id":"own","version":"1"})"}});
    test::write_text(source / "mods" / "own-mod.jar", own_jar);
    test::write_text(source / "mods" / "old.jar.disabled", own_jar + "old");
    test::write_text(source / "mods" / ".backups" / "own-mod.jar.backup", own_jar);
    test::write_text(source / "config" / "quelt" / "settings.toml", "speed = 3\n");
    test::write_text(source / "options.txt", "renderDistance:12\n");
    test::write_text(source / "resourcepacks" / "homemade.zip", mirror::make_zip({{"pack.mcmeta", "{}"}}));
    test::write_text(source / "saves" / "World" / "level.dat", "a world");
    test::write_text(source / "logs" / "latest.log", "log");
    test::write_text(source / "crash-reports" / "crash.txt", "crash");
    test::write_text(source / "screenshots" / "shot.png", "png");

    const auto pack = w.dir / "out" / "source.mrpack";
    auto exported = w.cli({"export-mrpack", "Source", pack.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, pack.string() + ": 3 files to download, 4 files inside\n");
    EXPECT_EQ(w.mirror.request_count("/v2/version_files"), 1u);

    EXPECT_EQ(members_of(pack), (std::set<std::string>{"modrinth.index.json", "overrides/mods/own-mod.jar",
                                                       "overrides/config/quelt/settings.toml", "overrides/options.txt",
                                                       "overrides/resourcepacks/homemade.zip"}));
    const json index = json::parse(packs::read_archive_member(pack, "modrinth.index.json"));
    const json versions = json::parse(test::read_text(w.mc() / "versions.json"));
    EXPECT_EQ(index["formatVersion"], 1);
    EXPECT_EQ(index["game"], "minecraft");
    EXPECT_EQ(index["name"], "Source");
    EXPECT_TRUE(index["versionId"].is_string());
    EXPECT_EQ(index["dependencies"],
              (json{{"minecraft", "1.20.1"}, {"fabric-loader", versions["source"]["loader_version"]}}));
    ASSERT_EQ(index["files"].size(), 3u);
    for (const auto& file : index["files"]) {
        const std::string name = stdfs::path(file["path"].get<std::string>()).filename().string();
        const auto& served = w.mirror.world().packs.mod_jars.at(name);
        EXPECT_EQ(file["path"], "mods/" + name);
        EXPECT_EQ(file["downloads"], json::array({served.url}));
        EXPECT_EQ(file["hashes"], (json{{"sha1", served.sha1}, {"sha512", served.sha512}}));
        EXPECT_EQ(file["fileSize"], served.size);
        EXPECT_EQ(file["env"]["client"], "required");
    }

    auto copy = w.cli({"install-mrpack", "Copy", pack.string()});
    ASSERT_EQ(copy.code, 0) << copy.err;
    const auto target = w.mc() / "games" / "copy";
    auto wanted = files_below(source / "mods");
    wanted.erase("old.jar.disabled");
    wanted.erase(".backups/own-mod.jar.backup");
    EXPECT_EQ(files_below(target / "mods"), wanted);
    EXPECT_EQ(files_below(target / "config"), files_below(source / "config"));
    EXPECT_EQ(test::read_text(target / "options.txt"), test::read_text(source / "options.txt"));
    EXPECT_FALSE(stdfs::exists(target / "saves"));
    EXPECT_TRUE(stdfs::exists(pack)) << "the pack file is the user's and stays";
    const json after = json::parse(test::read_text(w.mc() / "versions.json"));
    EXPECT_EQ(after["copy"]["loader"], after["source"]["loader"]);
    EXPECT_EQ(after["copy"]["client"], "Fabric");
    EXPECT_FALSE(after["copy"]["options"].contains("mrpack_file"));

    // Worlds only when asked for; each export asks Modrinth once.
    const auto with_saves = w.dir / "out" / "with-saves.mrpack";
    ASSERT_EQ(w.cli({"export-mrpack", "Source", with_saves.string(), "--with-saves"}).code, 0);
    EXPECT_EQ(w.mirror.request_count("/v2/version_files"), 2u);
    EXPECT_EQ(packs::read_archive_member(with_saves, "overrides/saves/World/level.dat"), "a world");

    EXPECT_EQ(w.cli({"export-mrpack", "Nobody", pack.string()}).code, 1);
    EXPECT_EQ(w.cli({"export-mrpack", "Source", pack.string(), "--with-worlds"}).code, 2);
    auto not_a_pack = w.cli({"install-mrpack", "Other", (source / "options.txt").string()});
    EXPECT_EQ(not_a_pack.code, 1);
    EXPECT_EQ(json::parse(test::read_text(w.mc() / "versions.json")).size(), 2u);
}

}  // namespace
}  // namespace quelt
