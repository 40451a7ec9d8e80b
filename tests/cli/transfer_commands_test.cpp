// Moving versions between launchers from the command line: a version exported as a Modrinth pack
// and installed again from that file, and instances of the shared instance format imported for
// every loader, against the mirror.
#include <gtest/gtest.h>

#include <set>

#include "support/file_tree.h"
#include "base/text/text.h"
#include "engine/packs/archive_member.h"
#include "mirror_cli.h"
#include "mod_world.h"

namespace quelt {
namespace {

using test::files_below;
namespace stdfs = std::filesystem;

// Runs launcher commands through a MirrorCli fixture and judges them by exit code, printed text
// and the files and records left behind. The first test carries one version through install,
// export and reinstall, then compares the two game folders. The other two build instances from the
// text that instance_cfg and mmc_pack produce, one expecting imports to work and the other
// expecting refusals. Each test makes its own MirrorCli, but the commands within a test share its
// base folder, so their order matters and versions add up. Archive members are compared as a set,
// which leaves their order out of the result.
std::set<std::string> members_of(const stdfs::path& archive) {
    const auto names = packs::archive_member_names(archive);
    return {names.begin(), names.end()};
}

// The game folder is filled after the install and before the export, because the export reads what
// is on disk at that moment. Jars the mirror serves should become index entries, while hand-made
// files should travel inside the pack.
TEST(TransferCommands, AnExportedPackInstallsToTheSameFilesWithKnownFilesAsDownloads) {
    test::MirrorCli w;
    auto installed = w.cli({"install", "Source", "fabric", "1.20.1"});
    ASSERT_EQ(installed.code, 0) << installed.err;
    ASSERT_EQ(w.cli({"mods", "Source", "add", mirror::ModWorldIds::ADDON}).code, 0);
    const auto source = w.mc() / "games" / "source";
    // This jar is built here, so the mirror has no download for it and it has to be packed as an
    // override. The disabled copy gets "old" appended, which gives it bytes of its own.
    const std::string own_jar = mirror::make_zip({{"fabric.mod.json", R"({"schemaVersion":1,"id":"own","version":"1"})"}});
    test::write_text(source / "mods" / "own-mod.jar", own_jar);
    test::write_text(source / "mods" / "old.jar.disabled", own_jar + "old");
    test::write_text(source / "mods" / ".backups" / "own-mod.jar.backup", own_jar);
    test::write_text(source / "config" / "quelt" / "settings.toml", "speed = 3\n");
    test::write_text(source / "options.txt", "renderDistance:12\n");
    test::write_text(source / "resourcepacks" / "homemade.zip", mirror::make_zip({{"pack.mcmeta", "{}"}}));
    // The world, the log, the crash report and the screenshot are planted to be left out: none of
    // them appears in the member set expected below.
    test::write_text(source / "saves" / "World" / "level.dat", "a world");
    test::write_text(source / "logs" / "latest.log", "log");
    test::write_text(source / "crash-reports" / "crash.txt", "crash");
    test::write_text(source / "screenshots" / "shot.png", "png");

    const auto pack = w.dir / "out" / "source.mrpack";
    auto exported = w.cli({"export-mrpack", "Source", pack.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // The three downloads are the entries of the index. The four files inside are own-mod.jar,
    // settings.toml, options.txt and homemade.zip; modrinth.index.json is a fifth member but is
    // not counted.
    EXPECT_EQ(exported.out, pack.string() + ": 3 files to download, 4 files inside\n");
    // One request covers the whole export, however many files are looked up. The count is running,
    // so the second export further down expects 2.
    EXPECT_EQ(w.mirror.request_count("/v2/version_files"), 1u);

    // Set equality also proves absence: a disabled jar, a backup or a log in the pack would fail
    // here just as a missing override would.
    EXPECT_EQ(members_of(pack), (std::set<std::string>{"modrinth.index.json", "overrides/mods/own-mod.jar",
                                                       "overrides/config/quelt/settings.toml", "overrides/options.txt",
                                                       "overrides/resourcepacks/homemade.zip"}));
    const json index = json::parse(packs::read_archive_member(pack, "modrinth.index.json"));
    const json versions = json::parse(test::read_text(w.mc() / "versions.json"));
    EXPECT_EQ(index["formatVersion"], 1);
    EXPECT_EQ(index["game"], "minecraft");
    EXPECT_EQ(index["name"], "Source");
    EXPECT_TRUE(index["versionId"].is_string());
    // The loader version comes from the installed record rather than a literal, so the check
    // follows whichever version the install picked.
    EXPECT_EQ(index["dependencies"],
              (json{{"minecraft", "1.20.1"}, {"fabric-loader", versions["source"]["loader_version"]}}));
    // Fixing the size first keeps the loop below from passing on an empty list.
    ASSERT_EQ(index["files"].size(), 3u);
    for (const auto& file : index["files"]) {
        const std::string name = stdfs::path(file["path"].get<std::string>()).filename().string();
        // at() throws for a name the mirror does not serve, so own-mod.jar listed as a download
        // would fail the test here.
        const auto& served = w.mirror.world().packs.mod_jars.at(name);
        EXPECT_EQ(file["path"], "mods/" + name);
        EXPECT_EQ(file["downloads"], json::array({served.url}));
        EXPECT_EQ(file["hashes"], (json{{"sha1", served.sha1}, {"sha512", served.sha512}}));
        EXPECT_EQ(file["fileSize"], served.size);
        EXPECT_EQ(file["env"]["client"], "required");
    }

    // The pack goes in under a second name in the same base folder, so source and copy exist side
    // by side for the comparison.
    auto copy = w.cli({"install-mrpack", "Copy", pack.string()});
    ASSERT_EQ(copy.code, 0) << copy.err;
    const auto target = w.mc() / "games" / "copy";
    // The expected mods are the source's minus the two files the export leaves out. Starting from
    // the real folder means the downloaded jars need no list of their own.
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

    // The exit codes tell two failures apart: 1 for a version that does not exist, 2 for an option
    // the command does not know.
    EXPECT_EQ(w.cli({"export-mrpack", "Nobody", pack.string()}).code, 1);
    EXPECT_EQ(w.cli({"export-mrpack", "Source", pack.string(), "--with-worlds"}).code, 2);
    auto not_a_pack = w.cli({"install-mrpack", "Other", (source / "options.txt").string()});
    EXPECT_EQ(not_a_pack.code, 1);
    // Two records, source and copy, mean that the failed install of "Other" registered nothing.
    EXPECT_EQ(json::parse(test::read_text(w.mc() / "versions.json")).size(), 2u);
}

struct Instance {
    std::string cfg;
    json components;
};

// Gives two shapes of the settings file. With own settings there is a [General] section and the
// overrides are on. Without, there is no section header and OverrideMemory is false, yet
// MaxMemAlloc and JvmArgs still hold values, so an import that ignored the switches would be
// caught.
std::string instance_cfg(bool own_settings) {
    return own_settings ? "[General]\nConfigVersion=1.2\nInstanceType=OneSix\nname=Imported\nOverrideMemory=true\n"
                          "MinMemAlloc=512\nMaxMemAlloc=4096\nOverrideJavaArgs=true\n"
                          "JvmArgs=-XX:+UseG1GC \"-Dquelt.note=a b\"\n"
                        : "InstanceType=OneSix\nname=Imported\nOverrideMemory=false\nMaxMemAlloc=8192\nJvmArgs=-Dignored=1\n";
}

// Builds the component list of an instance. LWJGL and the game are present in each result; an
// empty uid leaves the loader out, and the intermediary entry takes the game's version, not the
// loader's. A Fabric pack with the intermediary therefore has four components, and a call with an
// empty uid and no intermediary has two.
json mmc_pack(const std::string& game, const std::string& uid, const std::string& version, bool intermediary) {
    json components = json::array({{{"uid", "org.lwjgl3"}, {"version", "3.3.1"}, {"dependencyOnly", true}},
                                   {{"uid", "net.minecraft"}, {"version", game}, {"important", true}}});
    if (intermediary) components.push_back({{"uid", "net.fabricmc.intermediary"}, {"version", game}, {"dependencyOnly", true}});
    if (!uid.empty()) components.push_back({{"uid", uid}, {"version", version}});
    return {{"formatVersion", 1}, {"components", components}};
}

TEST(TransferCommands, InstancesOfEveryLoaderImportWithTheirExactLoaderAndWorlds) {
    test::MirrorCli w;
    const auto& loaders = w.mirror.world().loaders;
    struct Case {
        std::string name, uid, client;
        mirror::LoaderRelease release;
        std::string layout;  // "zip", "zip-in-folder" or "folder"
        std::string game_folder;
        bool own_settings;
    };
    // The table spreads the variations over the loaders: both zip layouts and a plain folder, both
    // spellings of the game folder, and own settings for the first case alone.
    const std::vector<Case> cases{
        {"Fab", "net.fabricmc.fabric-loader", "Fabric", loaders.fabric_pinned, "zip", ".minecraft", true},
        {"Quilted", "org.quiltmc.quilt-loader", "Quilt", loaders.quilt_pinned, "zip-in-folder", "minecraft", false},
        {"Forged", "net.minecraftforge", "Forge", loaders.forge_pinned, "folder", ".minecraft", false},
        {"Neo", "net.neoforged", "NeoForge", loaders.latest.at("neoforge"), "zip-in-folder", ".minecraft", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The uids of Fabric and Quilt contain "fabric" or "quilt" and so get the intermediary
        // component; those of Forge and NeoForge do not.
        const json pack = mmc_pack(c.release.game_version, c.uid, c.release.loader_version,
                                   c.uid.find("fabric") != std::string::npos || c.uid.find("quilt") != std::string::npos);
        // For "Quilted" the settings file becomes "Quilted instance/instance.cfg". The other
        // layouts have an empty prefix, which puts it at the root.
        const std::string top = c.layout == "zip-in-folder" ? c.name + " instance/" : "";
        const mirror::ZipMembers members = {{top + "instance.cfg", instance_cfg(c.own_settings)},
                                            {top + "mmc-pack.json", pack.dump(4)},
                                            {top + c.game_folder + "/saves/World/level.dat", "world of " + c.name},
                                            {top + c.game_folder + "/config/settings.toml", "x = 1\n"}};
        stdfs::path source = w.dir / (c.name + ".zip");
        if (c.layout == "folder") {
            source = w.dir / c.name;
            for (const auto& [member, data] : members) test::write_text(source / member, data);
        } else {
            mirror::write_zip(source, members);
        }
        // For the folder layout this path is the source itself, so the snapshot has to be taken
        // before the import runs. For zips the value is not used.
        const auto before = files_below(source.parent_path() / c.name);

        auto run = w.cli({"import-instance", c.name, source.string()});
        ASSERT_EQ(run.code, 0) << run.err << test::read_text(w.base() / "app.log");
        const std::string key = ascii_lower(c.name);
        // The listing is tab-separated: key, name, client, game version, launch id. The closing
        // newline is part of the search, so a longer launch id that merely begins the same way
        // does not match.
        EXPECT_NE(w.cli({"versions"}).out.find(key + "\t" + c.name + "\t" + c.client + "\t" + c.release.game_version + "\t" +
                                               c.release.launch_id + "\n"),
                  std::string::npos);
        const json record = json::parse(test::read_text(w.mc() / "versions.json"))[key];
        EXPECT_EQ(record["loader_version"], c.release.loader_version);
        const auto game_dir = w.mc() / "games" / key;
        EXPECT_EQ(test::read_text(game_dir / "saves" / "World" / "level.dat"), "world of " + c.name);
        EXPECT_EQ(test::read_text(game_dir / "config" / "settings.toml"), "x = 1\n");
        // Traces the settings into arguments: 512 becomes -Xms512M, 4096 is shortened to -Xmx4G,
        // and JvmArgs is split at spaces outside quotes, so "-Dquelt.note=a b" stays one argument
        // and loses its quotes.
        const json own = json::array({"-Xms512M", "-Xmx4G", "-XX:+UseG1GC", "-Dquelt.note=a b"});
        // A missing option reads as null through the default, so the cases without own settings
        // expect no jvmArguments at all.
        EXPECT_EQ(record["options"].value("jvmArguments", json()), c.own_settings ? own : json());
        if (c.layout == "folder") {
            EXPECT_EQ(files_below(source), before) << "the imported folder changed";
        }
    }
}

TEST(TransferCommands, AnInstanceThatCannotBeImportedIsRefusedWithNothingLeft) {
    test::MirrorCli w;
    const auto& fabric = w.mirror.world().loaders.fabric_pinned;
    const std::string good_pack = mmc_pack("1.20.1", "net.fabricmc.fabric-loader", fabric.loader_version, true).dump();
    // Starts from a pack without a loader, so the jar mod added next is the one component to
    // object to. It has a cachedName and no version, and the expected message shows both that name
    // and the uid.
    json jar_mod = mmc_pack("1.20.1", "", "", false);
    jar_mod["components"].push_back({{"uid", "org.multimc.jarmod.5f1c"}, {"cachedName", "Old Optimiser"}});
    struct Case {
        std::string name;
        mirror::ZipMembers members;
        std::string message;
    };
    // Each row has one reason for refusal. "Hostile" and "Unpublished" also hold an ordinary
    // ok.txt, which must not be left behind either. "Unpublished" is well formed, and fails
    // because the mirror offers no such Fabric release.
    const std::vector<Case> cases{
        {"Hostile",
         {{"instance.cfg", ""}, {"mmc-pack.json", good_pack}, {".minecraft/../../escaped.txt", "out"}, {".minecraft/ok.txt", "in"}},
         "unsafe member .minecraft/../../escaped.txt"},
        {"Jarred", {{"instance.cfg", ""}, {"mmc-pack.json", jar_mod.dump()}, {".minecraft/ok.txt", "in"}},
         "a jar mod this launcher cannot install: Old Optimiser (org.multimc.jarmod.5f1c)"},
        {"Lite",
         {{"instance.cfg", ""}, {"mmc-pack.json", mmc_pack("1.20.1", "com.mumfrey.liteloader", "1.12.2", false).dump()}},
         "a component this launcher cannot install: com.mumfrey.liteloader"},
        {"Unpublished",
         {{"instance.cfg", ""}, {"mmc-pack.json", mmc_pack("1.20.1", "net.fabricmc.fabric-loader", "0.0.1", true).dump()},
          {".minecraft/ok.txt", "in"}},
         "Fabric 0.0.1 is not available for Minecraft 1.20.1"},
        {"Twice", {{"a/instance.cfg", ""}, {"a/mmc-pack.json", good_pack}, {"b/instance.cfg", ""}, {"b/mmc-pack.json", good_pack}},
         "more than one instance"},
        {"Bare", {{"mmc-pack.json", good_pack}}, "holds no instance.cfg"},
    };
    // Taken before the first import and compared once after the last, so a record left by one of
    // the cases shows up at the end.
    const std::string state = w.state();
    for (const auto& c : cases) {
        mirror::write_zip(w.dir / "zips" / (c.name + ".zip"), c.members);
        auto run = w.cli({"import-instance", c.name, (w.dir / "zips" / (c.name + ".zip")).string()});
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
    // Here the bytes are not a zip at all, so the failure comes before there are members to
    // examine.
    test::write_text(w.dir / "zips" / "text.zip", "not an archive");
    EXPECT_EQ(w.cli({"import-instance", "Text", (w.dir / "zips" / "text.zip").string()}).code, 1);
    EXPECT_EQ(w.state(), state);
    // The state covers the two record files but not the game folders, so partly copied files need
    // this separate check.
    EXPECT_TRUE(files_below(w.mc() / "games").empty());
    EXPECT_FALSE(stdfs::exists(w.dir / "escaped.txt"));
    // From a game folder such as games/hostile, "../../escaped.txt" resolves to the minecraft
    // folder, which is why this place is checked as well as the root of the run's folder.
    EXPECT_FALSE(stdfs::exists(w.mc() / "escaped.txt"));
}

}  // namespace
}  // namespace quelt
