/*
 * Checks the full command line that build_launch_command makes from a version document, the
 * player's options and a platform. Each test takes a fixture through input_for, changes a few
 * options and compares the result, mostly item for item, because the order of arguments is part of
 * what is tested. The classpath is long, so without_classpath lifts it out and leaves a marker,
 * and split breaks it up for separate checks. The last test feeds members of the wrong JSON type
 * and expects them to count as absent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_files.h"
#include "gamelib/launch_arguments.h"
#include "gamelib/version_json.h"

namespace quelt::gamelib {
namespace {

const Platform LINUX{"linux", "6.1.0", "x86_64"};
const Platform WINDOWS{"windows", "10.0.19045", "x86_64"};

// The usual options of a player. homePinned and gpuMode must leave no trace in the command: the
// exact comparisons below have no item for either.
json player_options() {
    return json::parse(R"({"username": "Steve", "uuid": "0b3c1f3e-uuid", "token": "tok-123",
        "gameDirectory": "/home/p/games/v", "launcherName": "QueltLauncher", "launcherVersion": "3.1.5",
        "jvmArguments": ["-Xmx3G", "-Xms1G"], "homePinned": true, "gpuMode": "dgpu"})");
}

// The launch id is passed apart from the fixture because the two can differ: the mod loader test
// starts from the 1.20.1 document but launches under the loader's own id, which then shows up in
// the jar's path.
LaunchInput input_for(const std::string& fixture, const std::string& id, Platform platform = LINUX) {
    LaunchInput input;
    input.version = test::gamelib_fixture(fixture);
    input.launch_id = id;
    input.options = player_options();
    input.platform = platform;
    input.minecraft_dir = "/mc";
    input.java_executable = "/mc/runtime/java";
    return input;
}

// The classpath is checked on its own; the rest of the command must match item for item.
std::vector<std::string> without_classpath(std::vector<std::string> command, std::string& classpath) {
    // Both conditions matter: without "-cp", or with "-cp" as the last item, there is nothing to
    // replace and `classpath` keeps the caller's value. The wrong-type test relies on that to see
    // an empty string.
    auto cp = std::find(command.begin(), command.end(), "-cp");
    if (cp != command.end() && cp + 1 != command.end()) {
        classpath = *(cp + 1);
        *(cp + 1) = "<classpath>";
    }
    return command;
}

// Keeps empty parts, so n separators give n + 1 parts. An empty text gives one empty part, which
// means front() and back() are valid on the result.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // For "a:b" the first pass finds 1, stores "a" and moves start to 2. The next search finds
    // nothing and ends the loop, leaving "b" for the line after it.
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(LaunchCommand, LegacyVersionWithServerOption) {
    // Server and port are the player's additions to a command otherwise set by the version, and
    // are expected at its very end, after the game's own arguments.
    auto input = input_for("1.7.10.json", "1.7.10");
    input.options["server"] = "play.example.org";
    input.options["port"] = "25570";
    std::string classpath;
    auto command = without_classpath(build_launch_command(input), classpath);
    std::vector<std::string> expected = {
        "/mc/runtime/java", "-Xmx3G", "-Xms1G", "-Djava.library.path=/mc/versions/1.7.10/natives",
        "-Dminecraft.launcher.brand=QueltLauncher", "-Dminecraft.launcher.version=3.1.5", "-cp", "<classpath>",
        "-Dlog4j.configurationFile=/mc/assets/log_configs/client-1.7.xml", "net.minecraft.client.main.Main",
        "--username", "Steve", "--version", "1.7.10", "--gameDir", "/home/p/games/v", "--assetsDir", "/mc/assets",
        "--assetIndex", "1.7.10", "--uuid", "0b3c1f3e-uuid", "--accessToken", "tok-123", "--userProperties", "{}",
        "--userType", "msa", "--server", "play.example.org", "--port", "25570"};
    EXPECT_EQ(command, expected);
    auto entries = split(classpath, ':');
    EXPECT_EQ(entries.back(), "/mc/versions/1.7.10/1.7.10.jar");
    EXPECT_EQ(entries.front(), "/mc/libraries/com/mojang/netty/1.8.8/netty-1.8.8.jar");
    // No native jar may be on this version's classpath. The 1.20.1 test expects the opposite,
    // since there the lwjgl natives are ordinary classpath entries.
    for (auto& entry : entries) EXPECT_EQ(entry.find("natives"), std::string::npos) << entry;
}

TEST(LaunchCommand, Version112WithDemoAndCustomResolution) {
    auto input = input_for("1.12.2.json", "1.12.2");
    // The double space must not produce an empty argument: the expected list goes straight from
    // -Xmx2G to -XX:+UseG1GC.
    input.options["jvmArguments"] = "-Xmx2G  -XX:+UseG1GC";  // text form, as older records keep it
    input.options["demo"] = true;
    input.options["customResolution"] = true;
    // Width is a number and height is text on purpose. Both forms must reach the command as plain
    // text, "1280" and "720".
    input.options["resolutionWidth"] = 1280;
    input.options["resolutionHeight"] = "720";
    std::string classpath;
    auto command = without_classpath(build_launch_command(input), classpath);
    std::vector<std::string> expected = {
        "/mc/runtime/java", "-Xmx2G", "-XX:+UseG1GC", "-Djava.library.path=/mc/versions/1.12.2/natives",
        "-Dminecraft.launcher.brand=QueltLauncher", "-Dminecraft.launcher.version=3.1.5", "-cp", "<classpath>",
        "-Dlog4j.configurationFile=/mc/assets/log_configs/client-1.12.xml", "net.minecraft.client.main.Main",
        "--username", "Steve", "--version", "1.12.2", "--gameDir", "/home/p/games/v", "--assetsDir", "/mc/assets",
        "--assetIndex", "1.12", "--uuid", "0b3c1f3e-uuid", "--accessToken", "tok-123", "--userType", "msa",
        "--versionType", "release", "--demo", "--width", "1280", "--height", "720"};
    EXPECT_EQ(command, expected);
    EXPECT_NE(classpath.find("/mc/libraries/org/lwjgl/lwjgl/lwjgl/2.9.4-nightly-20150209/"), std::string::npos);
    EXPECT_EQ(classpath.find("2.9.2-nightly"), std::string::npos);  // the macOS-only build
}

TEST(LaunchCommand, ModernVersionFollowsRulesAndFeatures) {
    auto input = input_for("1.20.1.json", "1.20.1");
    std::string classpath;
    auto command = without_classpath(build_launch_command(input), classpath);
    // The options hold no client id or xuid, so both values are empty strings. They must stay in
    // the list as items of their own, or the game would read "--xuid" as the value of
    // "--clientId". Demo, resolution and quick play arguments are missing because no option asked
    // for them.
    std::vector<std::string> expected = {
        "/mc/runtime/java", "-Xmx3G", "-Xms1G",
        "-Djava.library.path=/mc/versions/1.20.1/natives", "-Djna.tmpdir=/mc/versions/1.20.1/natives",
        "-Dorg.lwjgl.system.SharedLibraryExtractPath=/mc/versions/1.20.1/natives",
        "-Dio.netty.native.workdir=/mc/versions/1.20.1/natives", "-Dminecraft.launcher.brand=QueltLauncher",
        "-Dminecraft.launcher.version=3.1.5", "-cp", "<classpath>",
        "-Dlog4j.configurationFile=/mc/assets/log_configs/client-1.12.xml", "net.minecraft.client.main.Main",
        "--username", "Steve", "--version", "1.20.1", "--gameDir", "/home/p/games/v", "--assetsDir", "/mc/assets",
        "--assetIndex", "5", "--uuid", "0b3c1f3e-uuid", "--accessToken", "tok-123", "--clientId", "", "--xuid", "",
        "--userType", "msa", "--versionType", "release"};
    EXPECT_EQ(command, expected);
    auto entries = split(classpath, ':');
    EXPECT_EQ(entries.back(), "/mc/versions/1.20.1/1.20.1.jar");
    // The native jars sit on the classpath here, so the platform rules have to pick the Linux ones
    // and leave out those for Windows.
    EXPECT_NE(classpath.find("lwjgl-glfw-3.3.1-natives-linux.jar"), std::string::npos);
    EXPECT_EQ(classpath.find("natives-windows"), std::string::npos);

    // On Windows: its own JVM flag, ";" between classpath entries, the Windows native jars
    auto windows = build_launch_command(input_for("1.20.1.json", "1.20.1", WINDOWS));
    EXPECT_NE(std::find(windows.begin(), windows.end(),
                        "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"),
              windows.end());
    auto cp = std::find(windows.begin(), windows.end(), "-cp");
    // Fatal rather than a plain expectation, because the next lines read the item after cp.
    ASSERT_NE(cp, windows.end());
    EXPECT_NE((cp + 1)->find(";"), std::string::npos);
    EXPECT_NE((cp + 1)->find("lwjgl-glfw-3.3.1-natives-windows.jar"), std::string::npos);
}

TEST(LaunchCommand, QuickPlayAndResolutionOnlyWhenGiven) {
    auto input = input_for("1.20.1.json", "1.20.1");
    input.options["quickPlayMultiplayer"] = "mc.example.org:25565";
    input.options["customResolution"] = true;
    input.options["resolutionWidth"] = "854";
    input.options["resolutionHeight"] = "480";
    auto command = build_launch_command(input);
    // The six last items are three flags with their values. Resolution comes before quick play
    // whatever order the options were set in.
    std::vector<std::string> tail(command.end() - 6, command.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"--width", "854", "--height", "480", "--quickPlayMultiplayer",
                                              "mc.example.org:25565"}));
    // Only the kind of quick play that was asked for may appear; the sibling flag and the demo
    // flag depend on options that are not set.
    EXPECT_EQ(std::count(command.begin(), command.end(), "--quickPlayPath"), 0);
    EXPECT_EQ(std::count(command.begin(), command.end(), "--demo"), 0);
}

TEST(LaunchCommand, VersionDefaultMemoryOnlyWithoutCustomArguments) {
    auto input = input_for("26.2.json", "26.2");
    // With the key gone altogether, the memory and collector flags suggested by the version
    // document itself are used.
    input.options.erase("jvmArguments");
    auto defaults = build_launch_command(input);
    // Item 0 is the Java executable, so the six suggested flags are items 1 to 6.
    std::vector<std::string> head(defaults.begin() + 1, defaults.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"-Xms2G", "-Xmx4G", "-XX:+UseCompactObjectHeaders", "-XX:+AlwaysPreTouch",
                                              "-XX:+UseStringDeduplication", "-XX:+UseZGC"}));
    // This version keeps its natives in a "java" folder below natives, unlike the versions above,
    // so the path cannot be one fixed pattern for all of them.
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "-Djava.library.path=/mc/versions/26.2/natives/java"),
              defaults.end());

    // The player's arguments replace the suggested ones as a whole. Merging them would leave two
    // -Xmx values, or a garbage collector the player did not choose.
    input.options["jvmArguments"] = json::array({"-Xmx6G"});
    auto custom = build_launch_command(input);
    EXPECT_EQ(custom[1], "-Xmx6G");
    EXPECT_EQ(std::count(custom.begin(), custom.end(), "-Xmx4G"), 0);
    EXPECT_EQ(std::count(custom.begin(), custom.end(), "-XX:+UseZGC"), 0);

    // A version that suggests nothing gets the launcher's own default
    auto plain = input_for("1.20.1.json", "1.20.1");
    // An empty list counts as no arguments given, not as a wish to run without any.
    plain.options["jvmArguments"] = json::array();
    EXPECT_EQ(build_launch_command(plain)[1], DEFAULT_JVM_ARGUMENTS[0]);
}

TEST(LaunchCommand, ModLoaderChildComesFirstOnTheClasspathAndKeepsItsJvmArgument) {
    LaunchInput input = input_for("1.20.1.json", "fabric-loader-0.14.21-1.20.1");
    // The document loaded by input_for is replaced here: the loader's child document goes first
    // and the game it builds on second. The child's libraries lead the classpath as a result.
    input.version = merge_version(test::gamelib_fixture("fabric-loader-0.14.21-1.20.1.installed.json"),
                                  test::gamelib_fixture("1.20.1.json"));
    // The player's own executable wins over the java_executable that input_for filled in.
    input.options["executablePath"] = "/usr/lib/jvm/java-17/bin/java";
    auto command = build_launch_command(input);
    EXPECT_EQ(command.front(), "/usr/lib/jvm/java-17/bin/java");
    // One argument with spaces inside and at its end. It has to arrive as a single item, neither
    // split nor trimmed.
    EXPECT_NE(std::find(command.begin(), command.end(), "-DFabricMcEmu= net.minecraft.client.main.Main "),
              command.end());
    EXPECT_NE(std::find(command.begin(), command.end(), "net.fabricmc.loader.impl.launch.knot.KnotClient"),
              command.end());
    auto cp = std::find(command.begin(), command.end(), "-cp");
    auto entries = split(*(cp + 1), ':');
    EXPECT_EQ(entries.front(),
              "/mc/libraries/net/fabricmc/tiny-mappings-parser/0.3.0+build.17/tiny-mappings-parser-0.3.0+build.17.jar");
    // The jar is looked for under the loader's launch id, not under 1.20.1, and is still the last
    // entry.
    EXPECT_EQ(entries.back(), "/mc/versions/fabric-loader-0.14.21-1.20.1/fabric-loader-0.14.21-1.20.1.jar");
    // Sorting puts equal entries side by side for adjacent_find. It destroys the order, so it has
    // to follow the checks on the first and last entry.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(std::adjacent_find(entries.begin(), entries.end()), entries.end()) << "duplicate classpath entry";
}

TEST(LaunchCommand, MembersOfTheWrongTypeCountAsAbsent) {
    // Found by fuzzing: "assets" as a list made json's value() throw type_error. A logging entry
    // without a text argument adds no (empty) argument.
    LaunchInput input;
    // Each odd member has a visible result below. "assets" is a list, so the index name falls back
    // to the id "7"; "type" is a number, so the version type becomes "release"; the rule's action
    // is a list, so "--refused" is not added; "jvm" is text, so its content is dropped and -Xmx2G
    // comes from the default. The stray 5 among the libraries must not throw.
    input.version = json::parse(R"({"id": "odd", "assets": ["5"], "assetIndex": {"id": "7"}, "type": 3,
        "mainClass": "Main", "logging": {"client": {"argument": 1, "file": "x"}},
        "arguments": {"jvm": "-Xnot-a-list", "game": ["--assetIndex", "${assets_index_name}", "--versionType",
                      "${version_type}", {"rules": [{"action": ["allow"]}], "value": "--refused"}]},
        "libraries": [{"downloads": {"artifact": {"path": "a/b.jar", "size": "big"}}}, 5]})");
    // A server that is not text counts as no server, so the command has no "--server".
    input.launch_id = "odd";
    input.options = json::parse(R"({"server": 5})");
    input.platform = LINUX;
    input.minecraft_dir = "/mc";
    input.java_executable = "java";
    auto command = build_launch_command(input);
    std::string classpath;
    EXPECT_EQ(without_classpath(command, classpath),
              (std::vector<std::string>{"java", "-Xmx2G", "Main", "--assetIndex", "7", "--versionType",
                                        "release"}));
    EXPECT_TRUE(classpath.empty());  // no "-cp": the jvm list was not a list

    input.version = json::parse(R"({"mainClass": 5, "minecraftArguments": ["--demo"]})");
    command = build_launch_command(input);
    // The main class is the last item because nothing follows it: "--demo" stands in a list where
    // text is expected and is ignored. The missing class leaves an empty string in its place.
    EXPECT_EQ(command[command.size() - 1], "");  // no main class, and the legacy words are not text
}

}  // namespace
}  // namespace quelt::gamelib
