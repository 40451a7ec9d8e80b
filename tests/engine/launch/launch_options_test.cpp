/*
 * Checks how a version record, a profile and memory defaults become the JSON options a game starts
 * with, and the small decisions beside it: the server to join, quick play and the installer id.
 * The tests that build options do so against a fresh temporary game root, so folders made by one
 * are not seen by another. Memory limits take a path of their own, from the text of config.json
 * through Config into MemoryDefaults. The tests share only the constant PROFILE, so they can run
 * in any order.
 */
#include "engine/launch/launch_options.h"

#include <gtest/gtest.h>

#include "engine/settings/config.h"

#include "engine/launch/game.h"
#include "engine/catalogue/version.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// It has no xuid key, and the last check of the xuid test relies on that. Being const, it cannot
// gain a key by lookup, so PROFILE["id"] must name one that exists.
const json PROFILE = {{"name", "Steve"}, {"id", "5627dd98-e6be-bc21-f8a8-e92344183641"}, {"access_token", "offline"}};

TEST(LaunchOptions, ProfileRecordAndMemoryDefaultsInOrder) {
    test::TempDir mc;
    // The path is relative and so has to come out under the game root. gpuMode is not in the
    // record, so the "dgpu" expected below can only be a default.
    Version record("Survival", {{"version", "1.20.1"}, {"loader", "1.20.1"}, {"path", "games/survival"},
                                {"options", {{"executablePath", "/opt/java"}, {"homePinned", true}}}});
    json options = build_launch_options(record, PROFILE, mc.path(), {2, 4});
    EXPECT_EQ(options["username"], "Steve");
    EXPECT_EQ(options["uuid"], PROFILE["id"]);
    EXPECT_EQ(options["token"], "offline");
    EXPECT_EQ(options["gameDirectory"], (mc / "games/survival").string());
    // Nothing in the test makes this folder, so building the options has to.
    EXPECT_TRUE(stdfs::is_directory(mc / "games/survival"));
    EXPECT_EQ(options["nativesDirectory"], (mc / "versions/1.20.1/natives").string());
    EXPECT_EQ(options["launcherName"], "QueltLauncher");
    EXPECT_EQ(options["executablePath"], "/opt/java");
    EXPECT_EQ(options["gpuMode"], "dgpu");
    EXPECT_EQ(options["homePinned"], true);
    // The pair {2, 4} is minimum, then maximum, in gigabytes. JSON arrays compare in order, so
    // -Xmx must come before -Xms.
    EXPECT_EQ(options["jvmArguments"], json::array({"-Xmx4G", "-Xms2G"}));

    // Arguments of the record's own replace the defaults entirely: neither -Xmx4G nor -Xms2G is
    // added beside -Xmx1G.
    record.options["jvmArguments"] = json::array({"-Xmx1G"});
    EXPECT_EQ(build_launch_options(record, PROFILE, mc.path(), {2, 4})["jvmArguments"], json::array({"-Xmx1G"}));
    // An empty list counts as no choice, so the defaults come back. Without a minimum there is no
    // -Xms at all, and without either limit the result is still an array, not null.
    record.options["jvmArguments"] = json::array();
    EXPECT_EQ(build_launch_options(record, PROFILE, mc.path(), {std::nullopt, 3})["jvmArguments"], json::array({"-Xmx3G"}));
    EXPECT_EQ(build_launch_options(record, PROFILE, mc.path(), {})["jvmArguments"], json::array());
}

// The version JSON asks for ${auth_xuid}; a signed-in account has it stored, an offline one not.
TEST(LaunchOptions, SignedInAccountPassesItsStoredXuid) {
    test::TempDir mc;
    Version record("Survival", {{"version", "1.20.1"}, {"loader", "1.20.1"}, {"path", "games/survival"}});
    json account = {{"name", "QueltSteve"}, {"id", "86759660cdedf4baec6511c94c86cc5c"}, {"access_token", "eyJ.a.b"},
                    {"xuid", "2535428519123456"}};
    EXPECT_EQ(build_launch_options(record, account, mc.path(), {})["xuid"], "2535428519123456");
    // A stored null must act like a missing key: the option is left out, not passed on as null.
    account["xuid"] = nullptr;
    EXPECT_FALSE(build_launch_options(record, account, mc.path(), {}).contains("xuid"));
    EXPECT_FALSE(build_launch_options(record, PROFILE, mc.path(), {}).contains("xuid"));
}

// Hand-edited settings may hold anything; numbers no memory size can be are no setting at all,
// and reading them must not be undefined (a double past the range of an integer).
TEST(LaunchOptions, MemorySettingsOutOfRangeCountAsUnset) {
    test::TempDir dir;
    // The first member is raw JSON, so "\"6\"" is a string holding 6. A whole double such as 4.0
    // counts, 2.5 does not. 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit
    // integer but not a long long.
    const std::vector<std::pair<std::string, std::optional<long long>>> cases = {
        {"4", 4}, {"4.0", 4}, {"\"6\"", 6}, {"0", std::nullopt}, {"-2", std::nullopt}, {"2.5", std::nullopt},
        {"1e300", std::nullopt}, {"-1e300", std::nullopt}, {"18446744073709551615", std::nullopt},
        {"\"99999999999999999999999\"", std::nullopt}, {"\"4G\"", std::nullopt}, {"null", std::nullopt}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        test::write_text(dir / "config.json", "{\"default_max_ram_gb\": " + stored + "}");
        // Config is built after the write in each round, so it finds the text of this case and not
        // the one before.
        Config config(ConfigPlace{.filename = dir / "config.json"});
        EXPECT_EQ(MemoryDefaults::from(config).max_gb, expected);
    }
}

TEST(LaunchOptions, ARecordWithoutPathCannotBeLaunched) {
    test::TempDir mc;
    Version record("NoPath", {{"version", "1.20.1"}, {"loader", "1.20.1"}});
    EXPECT_THROW(build_launch_options(record, PROFILE, mc.path(), {}), std::runtime_error);
}

TEST(LaunchOptions, ServerNormalisation) {
    struct Case {
        json options;
        bool legacy;
        json expected_options;
        std::optional<std::pair<std::string, long long>> server;
    };
    // A host without a port, or with one that is no number ("x"), gets 25565. The legacy form
    // keeps server and port as text in the options; the other form takes them out and leaves only
    // the separate result. An empty host means no server, and its stray port goes too, while
    // gpuMode stays.
    const std::vector<Case> cases{
        {{{"server", {{"host", "play.example"}}}}, true, {{"server", "play.example"}, {"port", "25565"}}, {{"play.example", 25565}}},
        {{{"server", {{"host", "h"}, {"port", 25570}}}}, false, json::object(), {{"h", 25570}}},
        {{{"server", "text.host"}, {"serverPort", "1234"}}, true, {{"server", "text.host"}, {"port", "1234"}}, {{"text.host", 1234}}},
        {{{"serverHost", "pair.host"}, {"serverPort", "x"}}, true, {{"server", "pair.host"}, {"port", "25565"}}, {{"pair.host", 25565}}},
        {{{"server", {{"host", ""}}}, {"port", "1"}, {"gpuMode", "auto"}}, true, {{"gpuMode", "auto"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto out = normalize_server(c.options, c.legacy);
        EXPECT_EQ(out.options, c.expected_options) << c.options.dump();
        // This has to be an ASSERT: the lines below dereference out.server and must not run when
        // it is empty.
        ASSERT_EQ(out.server.has_value(), c.server.has_value()) << c.options.dump();
        if (c.server) {
            EXPECT_EQ(out.server->host, c.server->first);
            EXPECT_EQ(out.server->port, c.server->second);
        }
    }
}

TEST(LaunchOptions, QuickPlayFromOneTwentyOn) {
    // The parts compare as numbers from the left, so 2.0 passes although its 0 is below 20.
    // Pre-releases and snapshots count as not supporting it, even 1.21-pre1.
    const std::vector<std::pair<std::string, bool>> cases{
        {"1.19.4", false}, {"1.20", true}, {"1.20.1", true}, {"1.21-pre1", false}, {"24w14a", false}, {"2.0", true}, {"", false}};
    for (const auto& [version, expected] : cases) EXPECT_EQ(uses_quick_play(version), expected) << version;
}

TEST(LaunchOptions, InstallerChosenByClient) {
    // Both spellings of NeoForge lead to one id. No client and an unknown client both fall back to
    // "minecraft".
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {std::nullopt, "minecraft"}, {"NeoForge", "neoforge"}, {"Neoforge", "neoforge"},
        {"Fabric", "fabric"},        {"QueltCraft", "queltcraft"}, {"Something", "minecraft"}};
    for (const auto& [client, expected] : cases) EXPECT_EQ(Game::installer_id_for(client), expected);
}

}  // namespace
}  // namespace quelt
