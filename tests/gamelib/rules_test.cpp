/*
 * Checks two conversions of game metadata: a rule list plus a platform and feature set becomes a
 * yes or no, and a colon-separated library coordinate becomes a repository path and an identity.
 * Both start from text given in the test itself, so no files or network are involved. The table
 * tests stream the row's input into the failure message, because one assertion inside a loop
 * serves many rows.
 */
#include <gtest/gtest.h>

#include "base/text/json_text.h"
#include "gamelib/maven.h"
#include "gamelib/rules.h"

namespace quelt::gamelib {
namespace {

const Platform LINUX{"linux", "6.1.0", "x86_64"};
const Platform LINUX_32{"linux", "6.1.0", "x86"};
// The two Windows builds lie on either side of 10.0.17134, the bound in the versionRange rows
// below, so each bound is tried with one build inside it and one outside.
const Platform WINDOWS_OLD{"windows", "10.0.10240", "x86_64"};
const Platform WINDOWS_NEW{"windows", "10.0.19045", "x86_64"};
const Platform MAC_LEOPARD{"osx", "10.5.8", "x86_64"};
const Platform MAC{"osx", "14.2", "arm64"};

// Null rules mean no restriction and allow, while an empty list has no matching rule and denies.
// With allow followed by disallow for osx, Linux matches just the first rule and is allowed; macOS
// matches both, and the later one decides.
TEST(Rules, DecideByTheLastMatchingRule) {
    struct Case {
        const char* rules;
        Platform platform;
        bool allowed;
    };
    // The rows are raw strings holding JSON, so the doubled backslashes are JSON escapes and the
    // matcher receives single ones. In the last row the name fits, but the malformed version
    // pattern makes the rule not match instead of throwing.
    const Case cases[] = {
        {"null", LINUX, true},
        {"[]", LINUX, false},
        {R"([{"action":"allow","os":{"name":"osx"}}])", LINUX, false},
        {R"([{"action":"allow","os":{"name":"osx"}}])", MAC, true},
        // 1.7.10: everything but macOS
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", LINUX, true},
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", MAC, false},
        // 1.7.10: only Leopard, by OS version pattern
        {R"([{"action":"allow","os":{"name":"osx","version":"^10\\.5\\.\\d$"}}])", MAC_LEOPARD, true},
        {R"([{"action":"allow","os":{"name":"osx","version":"^10\\.5\\.\\d$"}}])", MAC, false},
        {R"([{"action":"allow","os":{"arch":"x86"}}])", LINUX_32, true},
        {R"([{"action":"allow","os":{"arch":"x86"}}])", LINUX, false},
        // newest versions: a version range, minimum inclusive and maximum exclusive
        {R"([{"action":"allow","os":{"name":"windows","versionRange":{"min":"10.0.17134"}}}])", WINDOWS_NEW, true},
        {R"([{"action":"allow","os":{"name":"windows","versionRange":{"min":"10.0.17134"}}}])", WINDOWS_OLD, false},
        {R"([{"action":"allow","os":{"name":"windows","versionRange":{"max":"10.0.17134"}}}])", WINDOWS_OLD, true},
        {R"([{"action":"allow","os":{"name":"windows","versionRange":{"max":"10.0.17134"}}}])", WINDOWS_NEW, false},
        {R"([{"action":"allow","os":{"name":"linux","version":"[unclosed"}}])", LINUX, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules_allow(json::parse(c.rules), c.platform), c.allowed) << c.rules << " on " << c.platform.name
                                                                            << " " << c.platform.version;
}

// Each list holds a single allow rule whose name fits the platform, so the result depends on the
// pattern alone.
TEST(Rules, OsVersionPatternsThatCouldHangOrOverflowMatchNothing) {
    // Nested repetition took minutes in std::regex's backtracking (a fuzz target's timeout), and
    // deep nesting overflowed the stack while compiling.
    auto rules_with = [](const std::string& pattern) {
        return json::array({{{"action", "allow"}, {"os", {{"name", "windows"}, {"version", pattern}}}}});
    };
    EXPECT_TRUE(rules_allow(rules_with("^10\\.0\\.\\d+$"), WINDOWS_NEW));
    // No end anchor is needed: the pattern covers just the start of 10.0.19045 and still matches.
    EXPECT_TRUE(rules_allow(rules_with("^10\\."), WINDOWS_NEW));
    // The version contains no x, so false is also the ordinary regex answer here; what matters is
    // that it arrives without trying the huge number of ways to split the text.
    EXPECT_FALSE(rules_allow(rules_with("(.*)*(.*)*(.*)*(.*)*x"), WINDOWS_NEW));
    EXPECT_FALSE(rules_allow(rules_with(".*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*x"), WINDOWS_NEW));
    // As an ordinary regex, these empty nested groups would match any text, so false shows that
    // the pattern was refused.
    EXPECT_FALSE(rules_allow(rules_with(std::string(20000, '(') + std::string(20000, ')')), WINDOWS_NEW));
    // An ordinary regex would match 10.0.19045 here too. Groups with alternatives count as no
    // match, even small harmless ones.
    EXPECT_FALSE(rules_allow(rules_with("^(10|11)\\."), WINDOWS_NEW));
}

TEST(Rules, FeaturesMustAllMatchAndDefaultToFalse) {
    auto demo = json::parse(R"([{"action":"allow","features":{"is_demo_user":true}}])");
    EXPECT_FALSE(rules_allow(demo, LINUX));
    EXPECT_FALSE(rules_allow(demo, LINUX, {{"is_demo_user", false}}));
    EXPECT_TRUE(rules_allow(demo, LINUX, {{"is_demo_user", true}}));
    // A feature the caller does not mention reads as false, so passing a alone leaves b unmet and
    // the rule does not apply.
    auto both = json::parse(R"([{"action":"allow","features":{"a":true,"b":true}}])");
    EXPECT_FALSE(rules_allow(both, LINUX, {{"a", true}}));
    EXPECT_TRUE(rules_allow(both, LINUX, {{"a", true}, {"b", true}}));
}

// Dots become folders in the group only; artifact and version keep theirs. A fourth part is
// appended to the file name, and an @ suffix replaces the jar extension. The identity drops
// version and extension but keeps the fourth part, so a library and its natives stay distinct.
TEST(MavenName, MapsCoordinatesToRepositoryPaths) {
    struct Case {
        const char* name;
        const char* path;
        const char* identity;
    };
    const Case cases[] = {
        {"org.lwjgl:lwjgl:3.3.1", "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar", "org.lwjgl:lwjgl"},
        {"org.lwjgl:lwjgl-glfw:3.3.1:natives-linux", "org/lwjgl/lwjgl-glfw/3.3.1/lwjgl-glfw-3.3.1-natives-linux.jar",
         "org.lwjgl:lwjgl-glfw:natives-linux"},
        {"net.fabricmc:sponge-mixin:0.12.5+mixin.0.8.5",
         "net/fabricmc/sponge-mixin/0.12.5+mixin.0.8.5/sponge-mixin-0.12.5+mixin.0.8.5.jar",
         "net.fabricmc:sponge-mixin"},
        {"de.oceanlabs.mcp:mcp_config:1.20.1-20230612.114412@zip",
         "de/oceanlabs/mcp/mcp_config/1.20.1-20230612.114412/mcp_config-1.20.1-20230612.114412.zip",
         "de.oceanlabs.mcp:mcp_config"},
    };
    for (const auto& c : cases) {
        auto name = MavenName::parse(c.name);
        // Must be fatal, since the next lines dereference the result.
        ASSERT_TRUE(name) << c.name;
        EXPECT_EQ(name->path(), c.path);
        EXPECT_EQ(name->identity(), c.identity);
    }
}

// The parts turn into folders and a file name, so an empty group segment, a backslash or dots that
// climb are refused in whichever part they stand, as are too few or too many parts.
TEST(MavenName, RefusesNamesThatAreNotCoordinatesOrClimbOut) {
    for (const char* bad : {"", "lwjgl", "org:lwjgl", "a:b:c:d:e", "org..x:a:1", "org:..:1", "org:a:../../etc",
                            "org:a:1:..", "org:a:1@../x", "org:a\\b:1"})
        EXPECT_FALSE(MavenName::parse(bad)) << bad;
}

}  // namespace
}  // namespace quelt::gamelib
