// The choices beyond the game version, through the real command line and the demo mirror: an older
// loader version installed exactly (and again so after an interrupted install), NeoForge for 1.20.1
// from its older artifact, a snapshot, and a version that does not exist refused by name.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "demo_world.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::wait_for_record;

class CliChoice : public test::CliRunner {
public:
    CliChoice() : mirror(dir / "world", 0, small_world()) {
        mirror.start();
        mirror.write_endpoints_file(endpoints_file);
        EXPECT_EQ(cli({"add-offline", "Alex"}).code, 0);
        EXPECT_EQ(cli({"set-default", "Alex"}).code, 0);
    }

    static mirror::DemoWorldOptions small_world() {
        mirror::DemoWorldOptions options;
        options.game_versions = {"1.20.1"};
        options.snapshots = {"24w14a"};
        options.asset_count = 8;
        options.plain_library_count = 3;
        return options;
    }

    // Launches `name`, whose game folder is games/`key`, and answers the fake game's record.
    json launch(const std::string& name, const std::string& key) {
        const auto game_dir = mc() / "games" / key;
        stdfs::remove(game_dir / "fakegame-record.json");
        auto run = cli({"launch", name});
        EXPECT_EQ(run.code, 0) << name << "\n" << run.err << test::read_text(base() / "app.log");
        return run.code == 0 ? wait_for_record(game_dir / "fakegame-record.json") : json::object();
    }

    // The launch's class path holds every library file of `release`.
    static void expect_loader(const json& record, const mirror::LoaderRelease& release) {
        EXPECT_EQ(record["properties"].value("quelt.loader.mainClass", json(nullptr)), release.main_class);
        const std::string classpath = record.value("classpath", "");
        for (const auto& file : release.library_files) EXPECT_NE(classpath.find(file), std::string::npos) << file;
    }

    mirror::DemoMirror mirror;
};

TEST(CliLoaderChoice, AnOlderFabricStartsWithExactlyThatLoaderAlsoAfterAnInterruptedInstall) {
    CliChoice w;
    const auto& pinned = w.mirror.world().loaders.fabric_pinned;
    const auto& latest = w.mirror.world().loaders.latest.at("fabric");
    ASSERT_NE(pinned.loader_version, latest.loader_version);
    auto run = w.cli({"install", "Old", "fabric", "1.20.1", pinned.loader_version});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(w.cli({"versions"}).out, "old\tOld\tFabric\t1.20.1\t" + pinned.launch_id + "\n");
    const json record = w.launch("Old", "old");
    w.expect_loader(record, pinned);
    EXPECT_EQ(record.value("classpath", "").find("fabric-loader-" + latest.loader_version + ".jar"), std::string::npos);

    // An install cut off before the version's JSON went in place: the launch finishes the same
    // version, not the newest.
    stdfs::remove(w.mc() / "versions" / pinned.launch_id / (pinned.launch_id + ".json"));
    w.expect_loader(w.launch("Old", "old"), pinned);
    EXPECT_TRUE(stdfs::exists(w.mc() / "versions" / pinned.launch_id / (pinned.launch_id + ".json")));
    EXPECT_FALSE(stdfs::exists(w.mc() / "versions" / latest.launch_id));
    EXPECT_EQ(test::read_text(w.base() / "app.log").find("not found, using"), std::string::npos);
}

TEST(CliLoaderChoice, ALoaderVersionThatDoesNotExistIsRefusedByName) {
    CliChoice w;
    auto missing = w.cli({"install", "Bad", "fabric", "1.20.1", "0.14.21"});
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("Fabric 0.14.21 is not available for Minecraft 1.20.1"), std::string::npos) << missing.err;
    auto plain = w.cli({"install", "Plain", "minecraft", "1.20.1", "0.15.11"});
    EXPECT_NE(plain.code, 0);
    EXPECT_NE(plain.err.find("minecraft takes no loader version"), std::string::npos) << plain.err;
    EXPECT_EQ(w.cli({"versions"}).out, "");
    EXPECT_FALSE(stdfs::exists(w.mc() / "versions" / "fabric-loader-0.14.21-1.20.1"));
}

TEST(CliLoaderChoice, NeoForgeOnTheOlderGameVersionAndASnapshotInstallAndStart) {
    CliChoice w;
    const auto& neo = w.mirror.world().loaders.neoforge_on_forge_artifact;
    ASSERT_EQ(w.cli({"install", "Neo", "neoforge", "1.20.1"}).code, 0);
    ASSERT_EQ(w.cli({"install", "Snap", "minecraft", "24w14a"}).code, 0);
    EXPECT_EQ(w.cli({"versions"}).out,
              "neo\tNeo\tNeoForge\t1.20.1\t" + neo.launch_id + "\nsnap\tSnap\tMinecraft\t24w14a\t24w14a\n");
    w.expect_loader(w.launch("Neo", "neo"), neo);
    const json snapshot = w.launch("Snap", "snap");
    ASSERT_TRUE(snapshot.is_object());
    const std::vector<std::string> args = snapshot.value("args", std::vector<std::string>());
    EXPECT_EQ(test::value_after(args, "--version"), "24w14a");
}

}  // namespace
}  // namespace quelt
