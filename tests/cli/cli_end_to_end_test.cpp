// The command line as a script uses it: a child process over a fresh base folder, talking to the
// mirror's game world on loopback, launching the fake game and reading what the game received.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "game_world.h"
#include "loopback_server.h"
#include "engine/settings/profiles.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::value_after;
using test::wait_for_record;

// A command line runner with its own game world: files under dir/world are served on loopback, and
// the endpoint overrides that lead there go into endpoints_file. The order in the constructor
// matters: the folder exists before it is served, and the server runs before the world is built,
// because the world is built with the server's base URL.
class CliWorld : public test::CliRunner {
public:
    CliWorld() {
        stdfs::create_directories(dir / "world");
        server.serve_directory("/", dir / "world");
        server.start();
        mirror::GameWorldOptions options;
        options.version_id = "1.19.4";
        options.asset_count = 20;
        world = mirror::build_game_world(dir / "world", server.base_url(), options);
        test::write_text(endpoints_file, world.endpoint_overrides.dump());
    }

    mirror::LoopbackServer server;
    mirror::GameWorld world;
};

// Follows one profile and one version through separate commands, which share nothing but the files
// in the base folder, and ends with the arguments the fake game recorded.
TEST(CliEndToEnd, OfflineProfileInstallAndLaunchReachTheGame) {
    CliWorld w;
    ASSERT_EQ(w.cli({"add-offline", "Steve"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Steve"}).code, 0);
    auto profiles = w.cli({"profiles"});
    // The expected id comes straight from the engine, so the listing and the later launch must
    // both agree with it.
    const std::string uuid = Profiles::generate_offline_player_uuid("Steve");
    EXPECT_EQ(profiles.out, "Steve\t" + uuid + "\toffline\tdefault\t-\n");

    auto installed = w.cli({"install", "Old Server", "minecraft", "1.19.4"});
    ASSERT_EQ(installed.code, 0) << installed.err;
    // Progress goes to standard error, which keeps standard output free for results that a script
    // reads.
    EXPECT_NE(installed.err.find("%"), std::string::npos) << "progress is shown";
    // The folder name is the key form of the display name, lower case with an underscore for the
    // space: "Old Server" becomes old_server. The same key names the record in versions.json.
    const auto game_dir = w.mc() / "games" / "old_server";
    EXPECT_EQ(w.cli({"versions"}).out, "old_server\tOld Server\tMinecraft\t1.19.4\t1.19.4\n");

    // The settings page would store these; the launch must pass them on.
    json catalogue = json::parse(test::read_text(w.mc() / "versions.json"));
    // Indexing creates "options" and "server" if they are absent. The port is stored as a number
    // here and must arrive as the text "25570" in the arguments.
    catalogue["old_server"]["options"]["server"] = {{"host", "play.example"}, {"port", 25570}};
    test::write_text(w.mc() / "versions.json", catalogue.dump(4));
    // Whole gigabytes, so 1 and 2 must turn into -Xms1G and -Xmx2G among the JVM arguments below.
    test::write_text(w.mc() / "config.json", R"({"default_min_ram_gb": 1, "default_max_ram_gb": 2})");

    auto launched = w.cli({"launch", "Old Server"});
    ASSERT_EQ(launched.code, 0) << launched.err;
    // Without --wait the command may return before the game has written its record, so the test
    // waits for the file instead of reading it at once.
    json record = wait_for_record(game_dir / "fakegame-record.json");
    ASSERT_TRUE(record.is_object()) << "the game did not start";
    std::vector<std::string> args = record["args"];
    EXPECT_EQ(value_after(args, "--username"), "Steve");
    EXPECT_EQ(value_after(args, "--uuid"), uuid);
    EXPECT_EQ(value_after(args, "--accessToken"), "offline");
    EXPECT_EQ(value_after(args, "--gameDir"), game_dir.string());
    EXPECT_EQ(value_after(args, "--server"), "play.example");
    EXPECT_EQ(value_after(args, "--port"), "25570");
    // Quick play arguments arrived with Minecraft 1.20, so a 1.19.4 game must be given the server
    // through --server and --port alone.
    EXPECT_EQ(std::find(args.begin(), args.end(), "--quickPlayMultiplayer"), args.end());
    EXPECT_EQ(record["workingDirectory"], game_dir.string());
    std::vector<std::string> jvm = record["jvmArguments"];
    EXPECT_NE(std::find(jvm.begin(), jvm.end(), "-Xmx2G"), jvm.end());
    EXPECT_NE(std::find(jvm.begin(), jvm.end(), "-Xms1G"), jvm.end());
    // The text stops at "auth=" because the timings after it differ from run to run.
    EXPECT_NE(test::read_text(w.base() / "app.log").find("INFO     Launch timing: ver=1.19.4 loader=1.19.4 auth="),
              std::string::npos);
}

TEST(CliEndToEnd, BadInputFailsClearlyAndChangesNothing) {
    CliWorld w;
    ASSERT_EQ(w.cli({"add-offline", "Alex"}).code, 0);
    ASSERT_EQ(w.cli({"set-default", "Alex"}).code, 0);
    ASSERT_EQ(w.cli({"install", "Kept", "minecraft", "1.19.4"}).code, 0);
    // A record whose folder entry was lost (hand-edited file).
    json catalogue = json::parse(test::read_text(w.mc() / "versions.json"));
    catalogue["nopath"] = {{"name", "NoPath"}, {"version", "1.19.4"}, {"loader", "1.19.4"}, {"client", "Minecraft"}, {"path", nullptr}};
    test::write_text(w.mc() / "versions.json", catalogue.dump(4));
    // Taken after the setup and the hand edit, so it is the state that each failing command below
    // has to leave untouched.
    const std::string before = w.state();

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
        bool dead_server = false;
    };
    // Exit code 1 stands for a command that was understood but failed, 2 for a command line that
    // is itself wrong: no command, a missing argument or an unknown command. Scripts can tell the
    // two apart without reading the message.
    const std::vector<Case> cases{
        {{"install", "X", "bogus", "1.19.4"}, 1, "No loader class defined for 'bogus'."},
        {{"install", "Missing", "minecraft", "0.0.1-missing"}, 1, "0.0.1-missing"},
        {{"install", "Offline", "minecraft", "1.20.1"}, 1, "error: ", true},
        {{"install", "Kept", "minecraft", "1.19.4"}, 1, "error: "},
        // Another name, the same folder key: refused by name before anything is fetched.
        {{"install", "kept", "fabric", "1.19.4"}, 1, "\"Kept\""},
        {{"install", "KEPT", "minecraft", "1.19.4"}, 1, "\"Kept\""},
        {{"launch", "NoPath"}, 1, "path"},
        {{"launch", "Nobody"}, 1, "no version named 'Nobody'"},
        {{"set-default", "Nobody"}, 1, "no profile named 'Nobody'"},
        {{"add-offline", "Alex"}, 1, "error: "},
        {{"add-offline", "alex"}, 1, "alex"},  // letter case aside, the name is taken
        {{"add-offline", "Al"}, 1, "error: "},  // shorter than the game allows
        {{}, 2, "no command given"},
        {{"launch"}, 2, "usage: queltlauncher-cli launch NAME"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
    };
    // Points the version manifest at a loopback port where no server is expected, so the install
    // fails on the connection without leaving the machine.
    test::write_text(w.dir / "dead.json", R"({"version_manifest": "http://127.0.0.1:9/mc/game/version_manifest_v2.json"})");
    for (const auto& c : cases) {
        auto run = w.cli(c.args, c.dead_server ? w.dir / "dead.json" : stdfs::path());
        // The empty argument list needs its own label, since front and back elements do not exist
        // there.
        std::string label = c.args.empty() ? "(none)" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(run.code, c.code) << label << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label << "\n" << run.err;
        // Compared after each case rather than once at the end, so the label names the command
        // that changed something.
        EXPECT_EQ(w.state(), before) << label;
    }
    EXPECT_FALSE(stdfs::exists(w.mc() / "games" / "nopath" / "fakegame-record.json"));

    auto help = w.cli({"--help"});
    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above.
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("install NAME INSTALLER VERSION"), std::string::npos);
}

// The window and the command line, or several scripts, may work on one game folder at once:
// every record each of them adds must survive the others' writes.
TEST(CliEndToEnd, CommandsRunAtOnceLoseNoRecords) {
    CliWorld w;
    // Puts one record in place before the race, so the test also shows that the commands keep an
    // entry none of them wrote.
    ASSERT_EQ(w.cli({"install", "First", "minecraft", "1.19.4"}).code, 0);
    constexpr int COUNT = 6;
    std::vector<test::CliRunner::Started> started;
    // Twelve processes are started without waiting: six installs compete for versions.json while
    // six others add profiles. The last argument gives each run a distinct tag.
    for (int i = 0; i < COUNT; ++i) {
        started.push_back(w.start({"install", "World " + std::to_string(i), "minecraft", "1.19.4"}, {}, "v" + std::to_string(i)));
        started.push_back(w.start({"add-offline", "Player" + std::to_string(i)}, {}, "p" + std::to_string(i)));
    }
    // Collected in a second loop on purpose; finishing a run right after starting it would make
    // the commands take turns and remove the overlap under test.
    for (const auto& run : started) {
        const auto result = w.finish(run);
        EXPECT_EQ(result.code, 0) << result.err;
    }
    const json versions = json::parse(test::read_text(w.mc() / "versions.json"));
    // Six new worlds and "First" make seven. Two commands that read the same old catalogue and
    // each wrote it back would leave fewer, even though both exit with 0.
    EXPECT_EQ(versions.size(), COUNT + 1u) << versions.dump(2);
    for (int i = 0; i < COUNT; ++i) EXPECT_TRUE(versions.contains("world_" + std::to_string(i))) << i;
    const auto profiles = w.cli({"profiles"});
    // The tab ends the name column, so a longer name that merely begins the same way does not
    // count as a match.
    for (int i = 0; i < COUNT; ++i)
        EXPECT_NE(profiles.out.find("Player" + std::to_string(i) + "\t"), std::string::npos) << profiles.out;
}

}  // namespace
}  // namespace quelt
