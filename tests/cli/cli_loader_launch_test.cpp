// A plain and a Fabric version of the same game from the demo mirror, installed and started through
// the real command line; then the same launches after the installed files were lost or damaged.
#include <gtest/gtest.h>

#include "mirror_cli.h"
#include "engine/settings/profiles.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::contains;
using test::value_after;
using test::wait_for_record;

// Installs the plain game and a Fabric version through the command line, launches both, and judges
// each start by the record the fake game leaves in its game folder: arguments, JVM arguments,
// properties and class path. Each test builds its own `CliDemo`, so it has a fresh base folder and
// a running mirror. A profile is added, made the default and a version installed before the first
// launch. Between commands the tests edit or damage files on disk, which the next command, a new
// process, has to read again.
class CliDemo : public test::MirrorCli {
public:
    CliDemo() : MirrorCli({.game_versions = {"1.20.1"}, .asset_count = 8, .plain_library_count = 3}) {}

    // Launches `name` after removing an earlier record, and answers the new one (null if none).
    json launch(const std::string& name, const stdfs::path& game_dir) {
        // `wait_for_record` takes any complete record it finds, so one left by an earlier launch
        // would pass for this start. Removing a file that does not exist is no error, so the first
        // launch is fine too.
        stdfs::remove(game_dir / "fakegame-record.json");
        auto run = cli({"launch", name});
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value;
        // callers check for an object instead.
        EXPECT_EQ(run.code, 0) << name << "\n" << run.err << test::read_text(base() / "app.log");
        return run.code == 0 ? wait_for_record(game_dir / "fakegame-record.json") : json(nullptr);
    }
};

TEST(CliLoaderLaunch, PlainAndFabricVersionsStartWithProfileMemoryAndQuickPlay) {
    CliDemo w;
    const auto& fabric = w.mirror.world().loaders.latest.at("fabric");
    ASSERT_EQ(fabric.game_version, "1.20.1");
    ASSERT_EQ(w.cli({"add-offline", "Alex"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Alex"}).code, 0);
    // The first pair is spelt out to fix the element type for the second. The order counts: the
    // listing checked below has Plain before Modded.
    for (const auto& [name, installer] : {std::pair{"Plain", "minecraft"}, {"Modded", "fabric"}}) {
        auto run = w.cli({"install", name, installer, "1.20.1"});
        ASSERT_EQ(run.code, 0) << name << "\n" << run.err;
    }
    EXPECT_EQ(w.cli({"versions"}).out,
              "plain\tPlain\tMinecraft\t1.20.1\t1.20.1\nmodded\tModded\tFabric\t1.20.1\t" + fabric.launch_id + "\n");

    json catalogue = json::parse(test::read_text(w.mc() / "versions.json"));
    for (const auto key : {"plain", "modded"})
        catalogue[key]["options"]["server"] = {{"host", "play.example"}, {"port", 25570}};
    test::write_text(w.mc() / "versions.json", catalogue.dump(4));
    // The gigabytes reappear below as JVM flags: 2 becomes -Xms2G and 6 becomes -Xmx6G.
    test::write_text(w.mc() / "config.json", R"({"default_min_ram_gb": 2, "default_max_ram_gb": 6})");

    const std::string uuid = Profiles::generate_offline_player_uuid("Alex");
    for (const auto key : {"plain", "modded"}) {
        SCOPED_TRACE(key);
        const auto game_dir = w.mc() / "games" / key;
        // `key` is a `const char*`, so one side is made a string to compare the text and not the
        // pointers.
        const json record = w.launch(key == std::string("plain") ? "Plain" : "Modded", game_dir);
        ASSERT_TRUE(record.is_object()) << "the game did not start";
        const std::vector<std::string> args = record["args"], jvm = record["jvmArguments"];
        EXPECT_EQ(value_after(args, "--username"), "Alex");
        EXPECT_EQ(value_after(args, "--uuid"), uuid);
        EXPECT_EQ(value_after(args, "--accessToken"), "offline");
        EXPECT_EQ(value_after(args, "--gameDir"), game_dir.string());
        // From 1.20 on the game joins a server through quick play only.
        EXPECT_EQ(value_after(args, "--quickPlayMultiplayer"), "play.example:25570");
        EXPECT_FALSE(contains(args, "--server"));
        EXPECT_FALSE(contains(args, "--port"));
        EXPECT_TRUE(contains(jvm, "-Xms2G"));
        EXPECT_TRUE(contains(jvm, "-Xmx6G"));
        // A null default keeps a missing property apart from an empty one: the plain game must not
        // have it at all.
        const json loader_main = record["properties"].value("quelt.loader.mainClass", json(nullptr));
        if (key == std::string("modded")) {
            EXPECT_EQ(loader_main, fabric.main_class);
            const std::string classpath = record["classpath"];
            for (const auto& file : fabric.library_files) EXPECT_NE(classpath.find(file), std::string::npos) << file;
        } else {
            EXPECT_TRUE(loader_main.is_null()) << "the plain game starts its own main class";
        }
    }
}

TEST(CliLoaderLaunch, LaunchInstallsAMissingVersionAndRepairsADamagedOne) {
    CliDemo w;
    const auto& fabric = w.mirror.world().loaders.latest.at("fabric");
    ASSERT_EQ(w.cli({"add-offline", "Alex"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Alex"}).code, 0);
    ASSERT_EQ(w.cli({"install", "Plain", "minecraft", "1.20.1"}).code, 0);
    ASSERT_EQ(w.cli({"install", "Modded", "fabric", "1.20.1"}).code, 0);

    const auto client_jar = w.mc() / "versions" / "1.20.1" / "1.20.1.jar";
    const auto library = w.mc() / "libraries" / "org/quelt/mirror/library-01/1.1.0/library-01-1.1.0.jar";
    // Guards the path spelt out above: if it were wrong, the removal below would do nothing and
    // the repair would go untested.
    ASSERT_TRUE(stdfs::exists(library));
    const auto client_bytes = test::read_text(client_jar), library_bytes = test::read_text(library);
    // Two kinds of damage for one launch: a jar that still exists but is empty, which a check for
    // existence alone would pass, and a library that is gone.
    test::write_text(client_jar, "");
    stdfs::remove(library);
    EXPECT_TRUE(w.launch("Plain", w.mc() / "games" / "plain").is_object()) << "the damaged version did not start";
    EXPECT_EQ(test::read_text(client_jar), client_bytes);
    EXPECT_EQ(test::read_text(library), library_bytes);

    // The loader's version folder is gone, as after a clean-up by hand: the launch installs it again.
    stdfs::remove_all(w.mc() / "versions" / fabric.launch_id);
    // Only the folder named by the launch id was removed; the record in versions.json remains, so
    // the launch still finds "Modded" by name.
    const json record = w.launch("Modded", w.mc() / "games" / "modded");
    ASSERT_TRUE(record.is_object()) << "the missing version was not installed and started";
    EXPECT_EQ(record["properties"].value("quelt.loader.mainClass", json(nullptr)), fabric.main_class);
    EXPECT_TRUE(stdfs::exists(w.mc() / "versions" / fabric.launch_id / (fabric.launch_id + ".json")));
}

}  // namespace
}  // namespace quelt
