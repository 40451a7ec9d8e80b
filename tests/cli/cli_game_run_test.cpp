// Following a game from the command line with a signed-in account: `launch --wait` prints the
// game's output as it comes with the token masked and answers the game's exit code, a crash ends
// in its cause and report; without --wait the command names the output file and returns while
// the game goes on writing into it.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "mirror_cli.h"
#include "engine/launch/run_output.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class CliGameRun : public test::MirrorCli {
public:
    CliGameRun() : MirrorCli({.game_versions = {"1.20.1"}, .asset_count = 4, .plain_library_count = 2}) {}

    // Signs the mirror's first account in with a device code, makes it the default and installs
    // a version; answers the account's game token.
    std::string prepare() {
        test::write_text(mc() / "config.json", R"({"lang": "en_US"})");
        const auto login = cli({"login"});
        EXPECT_EQ(login.code, 0) << login.err;
        const std::string name = login.out.substr(0, login.out.find('\n'));
        EXPECT_EQ(cli({"set-default", name}).code, 0);
        const auto installed = cli({"install", "Plain", "minecraft", "1.20.1"});
        EXPECT_EQ(installed.code, 0) << installed.err;
        std::lock_guard lock(mirror.accounts().mutex);
        return mirror.accounts().last_game_token;
    }

    test::CliRun play(const std::string& mode, bool wait = true) {
        test::write_text(game_dir() / "fakegame-mode.txt", mode);
        return wait ? cli({"launch", "Plain", "--wait"}) : cli({"launch", "Plain"});
    }

    stdfs::path game_dir() const { return mc() / "games" / "plain"; }
};

TEST(CliGameRun, WaitPrintsTheMaskedOutputAndEndsWithTheGameOrItsCrash) {
    CliGameRun w;
    const std::string token = w.prepare();
    ASSERT_GE(token.size(), 16u);

    const auto tokens = w.play("tokens");
    EXPECT_EQ(tokens.code, 0) << tokens.err;
    EXPECT_NE(tokens.out.find("[main/INFO]: Session token <redacted> in use\n"), std::string::npos) << tokens.out;
    EXPECT_NE(tokens.out.find("--accessToken <redacted> --version x"), std::string::npos) << tokens.out;
    EXPECT_NE(tokens.out.find("{\"access_token\": \"<redacted>\"}"), std::string::npos) << "standard error too";
    EXPECT_EQ(tokens.out.find("stopped with an error"), std::string::npos) << "a normal end says nothing";
    for (const auto& text : {tokens.out, tokens.err, test::read_text(w.base() / "app.log")})
        EXPECT_EQ(text.find(token), std::string::npos) << text;

    // The file holds what the game wrote; read back through the mask it shows no token.
    const auto files = run_outputs_of(run_output_folder(w.mc()), "plain");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(test::read_text(files[0]).find(token), std::string::npos);
    const auto shown = read_output_before(files[0], OutputMask({token}), 1 << 20);
    EXPECT_NE(shown.text.find("Session token <redacted> in use"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find(token), std::string::npos);

    const auto failed = w.play("fail");
    EXPECT_EQ(failed.code, 3);
    EXPECT_TRUE(failed.out.ends_with("The game stopped with an error: [main/ERROR]: Failed to load level: disk full\n"))
        << failed.out;

    const auto crashed = w.play("crash");
    EXPECT_EQ(crashed.code, 1);
    const std::string cause =
        "The game stopped with an error: Rendering overlay: java.lang.IllegalStateException: Fake renderer failed\n";
    const auto cause_at = crashed.out.find(cause);
    ASSERT_NE(cause_at, std::string::npos) << crashed.out;
    const std::string report = crashed.out.substr(cause_at + cause.size());
    EXPECT_TRUE(report.starts_with((w.game_dir() / "crash-reports" / "crash-").string())) << report;
    EXPECT_TRUE(report.ends_with("-client.txt\n")) << "the report's path comes last";
}

TEST(CliGameRun, TheGameOutlivesTheCommandAndKeepsWriting) {
    CliGameRun w;
    w.prepare();
    const auto started = w.play("linger", false);
    ASSERT_EQ(started.code, 0) << started.err;
    const std::string out = started.out;
    const auto first_end = out.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    const stdfs::path output(out.substr(first_end + 1, out.size() - first_end - 2));
    EXPECT_EQ(output.parent_path(), w.mc() / "logs" / "launcher") << out;

    int game = 0;
    for (int i = 0; i < 200 && game == 0; ++i) {
        const std::string pids = test::read_text(w.game_dir() / "fakegame-pids.txt");
        if (pids.ends_with("\n")) game = std::stoi(pids);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(game, 0) << "the game did not start";
    struct EndGame {
        int group;
        ~EndGame() { ::killpg(group, SIGKILL); }
    } end_game{game};
    std::this_thread::sleep_for(300ms);
    const auto size_then = stdfs::file_size(output);
    std::this_thread::sleep_for(600ms);
    EXPECT_GT(stdfs::file_size(output), size_then) << "the game stopped writing when the command ended";
    EXPECT_EQ(::kill(game, 0), 0) << "the game ended with the command";
}

}  // namespace
}  // namespace quelt
