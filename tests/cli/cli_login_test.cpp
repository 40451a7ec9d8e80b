// Signing in from the command line with a device code against the mirror's account services,
// then launching with that account: a token near its expiry is refreshed before the start and the
// game receives the new one. Nothing secret reaches the terminal or the log.
#include <gtest/gtest.h>

#include <chrono>

#include "account_world.h"
#include "cli_runner.h"
#include "game_world.h"
#include "loopback_server.h"
#include "mirror_server.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::value_after;
using test::wait_for_record;

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(CliLogin, DeviceCodeSignInRefreshBeforeLaunchAndRemoval) {
    test::CliRunner r;
    mirror::LoopbackServer server;
    auto accounts = std::make_shared<mirror::AccountWorld>();
    {
        std::lock_guard lock(accounts->mutex);
        accounts->device_poll_script = {"authorization_pending"};
    }
    stdfs::create_directories(r.dir / "world");
    server.serve_directory("/", r.dir / "world");
    mirror::add_account_routes(server, accounts);
    server.start();
    mirror::GameWorldOptions options;
    options.version_id = "1.19.4";
    options.asset_count = 20;
    const auto world = mirror::build_game_world(r.dir / "world", server.base_url(), options);
    json overrides = mirror::endpoints_under(server.base_url(), server.port()).to_json();
    overrides.update(world.endpoint_overrides);
    test::write_text(r.endpoints_file, overrides.dump());

    const auto login = r.cli({"login"});
    ASSERT_EQ(login.code, 0) << login.err;
    EXPECT_EQ(login.out, "QueltSteve\n");
    EXPECT_NE(login.err.find("/microsoft_device_login"), std::string::npos) << login.err;
    EXPECT_NE(login.err.find("enter the code QL"), std::string::npos) << login.err;
    const std::string first_token = [&] {
        std::lock_guard lock(accounts->mutex);
        return accounts->last_game_token;
    }();
    // The first profile of all is the default at once.
    EXPECT_EQ(r.cli({"profiles"}).out, "QueltSteve\t8667ba71b85a4004af54457a9734eed7\tmicrosoft\tdefault\tfresh\n");
    // An offline name that an account has already is refused: the account would lose its tokens.
    EXPECT_EQ(r.cli({"add-offline", "QueltSteve"}).code, 1);
    ASSERT_EQ(r.cli({"set-default", "QueltSteve"}).code, 0);
    ASSERT_EQ(r.cli({"install", "Old Server", "minecraft", "1.19.4"}).code, 0);

    // 299 s left: the launch refreshes first (one token request) and starts with the new token.
    json stored = json::parse(test::read_text(r.mc() / "profiles.json"));
    stored["QueltSteve"]["expires_at"] = now() + 299;
    test::write_text(r.mc() / "profiles.json", stored.dump(4));
    EXPECT_NE(r.cli({"profiles"}).out.find("\tstale\n"), std::string::npos);
    const size_t token_requests = server.request_count("/microsoft_login/oauth20_token.srf");
    const auto launched = r.cli({"launch", "Old Server"});
    ASSERT_EQ(launched.code, 0) << launched.err;
    const json record = wait_for_record(r.mc() / "games" / "old_server" / "fakegame-record.json");
    ASSERT_TRUE(record.is_object()) << "the game did not start";
    const std::vector<std::string> args = record["args"];
    const std::string second_token = [&] {
        std::lock_guard lock(accounts->mutex);
        return accounts->last_game_token;
    }();
    EXPECT_NE(second_token, first_token);
    EXPECT_EQ(value_after(args, "--accessToken"), second_token);
    EXPECT_EQ(value_after(args, "--username"), "QueltSteve");
    EXPECT_EQ(value_after(args, "--xuid"), "2535428519123456");
    EXPECT_EQ(server.request_count("/microsoft_login/oauth20_token.srf"), token_requests + 1);

    // Expired, and the account's tokens revoked meanwhile: the refresh fails, and the player is
    // told so instead of a game that every server would refuse.
    stored = json::parse(test::read_text(r.mc() / "profiles.json"));
    stored["QueltSteve"]["expires_at"] = now() - 10;
    test::write_text(r.mc() / "profiles.json", stored.dump(4));
    {
        std::lock_guard lock(accounts->mutex);
        accounts->revoke_all_tokens_of("steve@example.com");
    }
    stdfs::remove(r.mc() / "games" / "old_server" / "fakegame-record.json");
    const auto refused = r.cli({"launch", "Old Server"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("QueltSteve"), std::string::npos) << refused.err;
    EXPECT_FALSE(stdfs::exists(r.mc() / "games" / "old_server" / "fakegame-record.json"));

    const std::string log = test::read_text(r.base() / "app.log");
    for (const auto& secret : {first_token, second_token}) {
        EXPECT_EQ(log.find(secret), std::string::npos);
        EXPECT_EQ(login.err.find(secret), std::string::npos);
        EXPECT_EQ(test::read_text(r.mc() / "profiles.json").find(secret), std::string::npos);
    }

    EXPECT_EQ(r.cli({"remove-profile", "QueltSteve"}).out, "QueltSteve\n");
    EXPECT_EQ(r.cli({"profiles"}).out, "");
    EXPECT_EQ(r.cli({"remove-profile", "QueltSteve"}).code, 1);
}

}  // namespace
}  // namespace quelt
