// The pack commands of the command line as a script uses them: a child process over a fresh
// base folder, installing from the loopback mirror and launching the fake game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/endpoints.h"
#include "cli_runner.h"
#include "engine/packs/pack_mirror.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

using test::wait_for_record;

// The shared command-line runner over a mirror with every game, loader and pack source.
class PackCli : public test::CliRunner {
public:
    // `mirror` is a member and so is built before this body runs. The command is a child process
    // that cannot see this process's endpoints, so they are handed over in the file.
    PackCli() { test::write_text(endpoints_file, endpoints().to_json().dump()); }

    // Lives in the runner's temporary folder. `dir` belongs to the base class, so it is created
    // before the mirror and outlives it.
    test::PackMirror mirror{dir / "mirror"};
};

TEST(PackCommands, EachSourceInstallsFromTheCommandLineAndAPackLaunches) {
    PackCli w;
    ASSERT_EQ(w.cli({"add-offline", "Steve"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Steve"}).code, 0);

    // This command takes no name of its own: the pack's name becomes the version's name, and its
    // key, which also names the game folder, is "quelt_test". The other two sources are given a
    // name first.
    auto pack = w.cli({"install-queltcraft", "quelt-test"});
    ASSERT_EQ(pack.code, 0) << pack.err;
    auto modrinth = w.cli({"install-modrinth", "Quelt MR", w.mirror.pack.modrinth_pack_id});
    ASSERT_EQ(modrinth.code, 0) << modrinth.err;
    auto curseforge = w.cli({"import-curseforge", "Quelt CF", w.mirror.pack.curseforge_zip.string()});
    ASSERT_EQ(curseforge.code, 0) << curseforge.err;
    const std::string fabric = w.mirror.loaders.fabric_pinned.launch_id;
    const std::string forge = w.mirror.loaders.forge_pinned.launch_id;
    const std::string listed = w.cli({"versions"}).out;
    // Each row is searched for on its own, so the order of the listing does not matter. The third
    // column is "QueltCraft" for that source although the pack runs on Fabric; for the other two
    // it is the loader.
    for (const std::string& line : {"quelt_test\tquelt-test\tQueltCraft\t1.20.1\t" + fabric,
                                   "quelt_mr\tQuelt MR\tFabric\t1.20.1\t" + fabric,
                                   "quelt_cf\tQuelt CF\tForge\t1.20.1\t" + forge})
        EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;

    auto launched = w.cli({"launch", "quelt-test"});
    ASSERT_EQ(launched.code, 0) << launched.err;
    json record = wait_for_record(w.mc() / "games" / "quelt_test" / "fakegame-record.json");
    ASSERT_TRUE(record.is_object()) << "the game did not start";
    // The main class is that of the pinned release, so the pack started with the loader it asks
    // for and not with the plain game.
    EXPECT_EQ(record["properties"].value("quelt.loader.mainClass", ""), w.mirror.loaders.fabric_pinned.main_class);

    // Keyed by the name, as the modpack dialog keys it: the same pack again under another name.
    auto again = w.cli({"install-modrinth", "Quelt MR 2", w.mirror.pack.modrinth_pack_id});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(w.cli({"versions"}).out.find("quelt_mr_2\tQuelt MR 2\tFabric"), std::string::npos);
}

TEST(PackCommands, APackWhoseModCannotBeFetchedIsNotLaunched) {
    PackCli w;
    ASSERT_EQ(w.cli({"add-offline", "Steve"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Steve"}).code, 0);
    ASSERT_EQ(w.cli({"install-queltcraft", "quelt-test"}).code, 0);
    // The server now lists a third mod it answers with 404.
    auto& files = w.mirror.pack.pack_files["quelt-test"];
    // A copy, so the first mod's own entry stays intact; apart from the name and address set
    // below, the new entry keeps that mod's fields.
    json gone = files[0];
    gone["name"] = "quelt-gone-1.0.0.jar";
    gone["download_url"] = w.mirror.pack.base_url + "/queltcraft/files/quelt-test/quelt-gone-1.0.0.jar";
    // `files` refers to the mirror's own list, so the running mirror changes here. The install
    // above saw the shorter list and succeeded; only the launch meets the mod that cannot be
    // fetched.
    files.push_back(gone);

    auto launched = w.cli({"launch", "quelt-test"});
    EXPECT_EQ(launched.code, 1) << launched.out;
    EXPECT_NE(launched.err.find("quelt-gone-1.0.0.jar"), std::string::npos) << launched.err;
    EXPECT_EQ(launched.err.find("up to date"), std::string::npos) << launched.err;
    const stdfs::path game_dir = w.mc() / "games" / "quelt_test";
    // A game started by mistake would write its record only some time after the command returns,
    // so it gets a moment before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stdfs::exists(game_dir / "fakegame-record.json")) << "the game started with a mod missing";
    EXPECT_TRUE(stdfs::exists(game_dir / "mods" / "quelt-gamma-1.0.0.jar"));
}

TEST(PackCommands, BadSourcesAndUsageFailClearly) {
    PackCli w;
    // Valid JSON, but an array where a manifest has to be an object, so the format is refused and
    // not the syntax.
    test::write_text(w.dir / "list.json", "[]");
    // A copy of the good index with the first file's downloads replaced by a single address that
    // does not exist. It is added under its own version id, QGONE001, so a case below can ask for
    // exactly this version.
    json missing_mod = w.mirror.pack.mrpack_index;
    missing_mod["files"][0]["downloads"] = {w.mirror.pack.base_url + "/mod-files/gone.jar"};
    mirror::add_modrinth_pack_version(w.mirror.pack, "QGONE001", missing_mod);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // The first five are complete commands that fail on their source and exit with 1. The last two
    // lack an argument and exit with 2, each with the usage line of its own command.
    const std::vector<Case> cases{
        {{"import-curseforge", "X", (w.dir / "missing.zip").string()}, 1, "File not found: "},
        {{"import-curseforge", "X", (w.dir / "list.json").string()}, 1, "manifest.json has invalid format"},
        {{"install-queltcraft", "no such pack"}, 1, "No version data found for the specified version: no such pack"},
        {{"install-modrinth", "X", "nothing"}, 1, "error: "},
        {{"install-modrinth", "X", w.mirror.pack.modrinth_pack_id, "QGONE001"}, 1, "Failed to download 1 files. "},
        {{"install-modrinth", "X"}, 2, "usage: queltlauncher-cli install-modrinth NAME PROJECT_ID [VERSION_ID]"},
        {{"import-curseforge", "X"}, 2, "usage: queltlauncher-cli import-curseforge NAME FILE"},
    };
    for (const auto& c : cases) {
        auto run = w.cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.args[0] << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << "\n" << run.err;
    }
    // None of the failed commands may leave a record behind. The quotes make the search match the
    // whole name "X" and not a letter inside another word.
    EXPECT_EQ(test::read_text(w.mc() / "versions.json").find("\"X\""), std::string::npos);
    auto help = w.cli({"--help"});
    for (const char* command : {"install-modrinth NAME PROJECT_ID [VERSION_ID]", "import-curseforge NAME FILE",
                                "install-queltcraft PACK"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace quelt
