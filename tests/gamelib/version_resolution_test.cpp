/*
 * Follows a game version from its JSON files to the libraries it needs. Resolving reads a version
 * and its parents from disk and merges them into one document; selecting then filters that
 * document's libraries for a platform and sorts them into classpath jars and natives. The tests
 * take these steps separately, with stored version files for real shapes and inline JSON for odd
 * ones. Wrongly typed members are tolerated, while broken parent chains raise GameLibError.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gamelib/errors.h"
#include "gamelib/libraries.h"
#include "gamelib/version_json.h"
#include "gamelib/fixture_files.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

const Platform LINUX{"linux", "6.1.0", "x86_64"};
const Platform WINDOWS{"windows", "10.0.19045", "x86_64"};
const Platform MAC{"osx", "14.2", "arm64"};

// Matches the fragment anywhere in the path, so callers must choose text specific enough not to
// hit another library.
bool has_path(const std::vector<RemoteFile>& files, const std::string& fragment) {
    return std::any_of(files.begin(), files.end(), [&](auto& f) { return f.path.find(fragment) != std::string::npos; });
}

// In this older format the library names a classifier per platform, and the selected files land in
// a natives list of their own, each with the path prefixes to exclude.
TEST(LibrarySelection, LegacyNativesFollowThePlatformAndArchitecture) {
    auto version = test::gamelib_fixture("1.7.10.json");
    auto linux_set = select_libraries(version["libraries"], LINUX, "https://repo.example");
    ASSERT_FALSE(linux_set.natives.empty());
    auto lwjgl = std::find_if(linux_set.natives.begin(), linux_set.natives.end(),
                              [](auto& n) { return n.file.path.find("lwjgl-platform") != std::string::npos; });
    // Fatal, because the lines below dereference the iterator.
    ASSERT_NE(lwjgl, linux_set.natives.end());
    EXPECT_EQ(lwjgl->file.path, "org/lwjgl/lwjgl/lwjgl-platform/2.9.1/lwjgl-platform-2.9.1-natives-linux.jar");
    EXPECT_EQ(lwjgl->file.sha1, "aa9aae879af8eb378e22cfc64db56ec2ca9a44d1");
    EXPECT_EQ(lwjgl->exclude, std::vector<std::string>{"META-INF/"});
    // Natives never go on the classpath; twitch natives exist for macOS and Windows only.
    EXPECT_FALSE(has_path(linux_set.classpath, "natives"));
    for (auto& n : linux_set.natives) EXPECT_EQ(n.file.path.find("twitch"), std::string::npos);

    auto windows_set = select_libraries(version["libraries"], WINDOWS, "https://repo.example");
    // Copies out the plain files, since has_path takes RemoteFile and the natives wrap theirs
    // together with an exclude list.
    std::vector<RemoteFile> windows_natives;
    for (auto& n : windows_set.natives) windows_natives.push_back(n.file);
    EXPECT_TRUE(has_path(windows_natives, "twitch-platform-5.16-natives-windows-64.jar"));  // ${arch} resolved
}

// The same library list yields a different LWJGL build per platform. Checking both presence and
// absence on each side catches a selection that ignores the rules and takes both builds.
TEST(LibrarySelection, MacOsTakesItsOwnLwjglIn112) {
    auto version = test::gamelib_fixture("1.12.2.json");
    auto linux_set = select_libraries(version["libraries"], LINUX, "https://repo.example");
    auto mac_set = select_libraries(version["libraries"], MAC, "https://repo.example");
    EXPECT_TRUE(has_path(linux_set.classpath, "lwjgl/2.9.4-nightly"));
    EXPECT_FALSE(has_path(linux_set.classpath, "lwjgl/2.9.2-nightly"));
    EXPECT_FALSE(has_path(mac_set.classpath, "lwjgl/2.9.4-nightly"));
    EXPECT_TRUE(has_path(mac_set.classpath, "lwjgl/2.9.2-nightly"));
    // objc-bridge is listed twice for macOS; it is fetched and put on the classpath once
    EXPECT_EQ(std::count_if(mac_set.classpath.begin(), mac_set.classpath.end(),
                            [](auto& f) { return f.path.find("java-objc-bridge-1.0.0.jar") != std::string::npos; }),
              1);
}

// Here the native jars are ordinary entries, told apart by the classifier in their names, so they
// join the classpath and the natives list stays empty. Other platforms' jars must still be left
// out.
TEST(LibrarySelection, ModernNativeArtifactsAreClasspathJarsOfTheirPlatform) {
    auto version = test::gamelib_fixture("1.20.1.json");
    auto set = select_libraries(version["libraries"], LINUX, "https://repo.example");
    EXPECT_TRUE(set.natives.empty());
    EXPECT_TRUE(has_path(set.classpath, "lwjgl-glfw-3.3.1-natives-linux.jar"));
    EXPECT_FALSE(has_path(set.classpath, "natives-windows"));
    EXPECT_FALSE(has_path(set.classpath, "natives-macos"));
    EXPECT_FALSE(has_path(set.classpath, "java-objc-bridge"));
}

// With no downloads block, the URL is the entry's own repository, or the given default, followed
// by the path built from the name. One base ends in a slash and the other does not; both join with
// exactly one. The entry whose name is no coordinate is dropped without failing the rest.
TEST(LibrarySelection, CoordinateOnlyLibrariesUseTheirOwnRepository) {
    auto libraries = json::parse(R"([
        {"name": "net.fabricmc:fabric-loader:0.14.21", "url": "https://maven.fabricmc.net/"},
        {"name": "org.ow2.asm:asm:9.5", "sha1": "abc", "size": 12},
        {"name": "bad name"}])");
    auto set = select_libraries(libraries, LINUX, "https://libraries.example");
    ASSERT_EQ(set.classpath.size(), 2u);
    EXPECT_EQ(set.classpath[0].url,
              "https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.14.21/fabric-loader-0.14.21.jar");
    EXPECT_EQ(set.classpath[1].url, "https://libraries.example/org/ow2/asm/asm/9.5/asm-9.5.jar");
    EXPECT_EQ(set.classpath[1].sha1, "abc");
    EXPECT_EQ(set.classpath[1].size, 12);
}

TEST(VersionChain, ChildMembersAndLibrariesWinArgumentsJoinParentFirst) {
    auto parent = json::parse(R"({"id": "1.20.1", "mainClass": "net.minecraft.client.main.Main", "assets": "5",
        "libraries": [{"name": "org.ow2.asm:asm:9.3"}, {"name": "com.mojang:brigadier:1.1.8"}],
        "arguments": {"game": ["--username", "${auth_player_name}"], "jvm": ["-cp", "${classpath}"]}})");
    auto child = json::parse(R"({"id": "fabric", "inheritsFrom": "1.20.1", "mainClass": "Knot",
        "libraries": [{"name": "org.ow2.asm:asm:9.5"}], "arguments": {"jvm": ["-DFabricMcEmu= x "], "game": []}})");
    // The child comes first in the call, and its members override the parent's. A member that just
    // the parent has, such as assets, is carried over.
    auto merged = merge_version(child, parent);
    EXPECT_EQ(merged["id"], "fabric");
    EXPECT_EQ(merged["mainClass"], "Knot");
    EXPECT_EQ(merged["assets"], "5");
    // The parent is already folded in, so the result must not name one again.
    EXPECT_FALSE(merged.contains("inheritsFrom"));
    // Libraries are matched without their version: asm 9.5 and asm 9.3 are the same library, so
    // the child's replaces the parent's. The child's entries come first, then what is left of the
    // parent's.
    EXPECT_EQ(merged["libraries"], json::parse(R"([{"name": "org.ow2.asm:asm:9.5"}, {"name": "com.mojang:brigadier:1.1.8"}])"));
    // Arguments are joined instead of replaced, the parent's before the child's. The child's empty
    // game list therefore adds nothing and does not erase the parent's.
    EXPECT_EQ(merged["arguments"]["jvm"], json::parse(R"(["-cp", "${classpath}", "-DFabricMcEmu= x "])"));
    EXPECT_EQ(merged["arguments"]["game"], json::parse(R"(["--username", "${auth_player_name}"])"));
}

TEST(VersionChain, ResolvesFromDiskAndReportsBrokenChains) {
    test::TempDir dir;
    GameTree tree(dir.path());
    test::write_text(tree.version_json("1.20.1"), test::gamelib_fixture("1.20.1.json").dump());
    test::write_text(tree.version_json("fabric-loader-0.14.21-1.20.1"),
                     test::gamelib_fixture("fabric-loader-0.14.21-1.20.1.installed.json").dump());
    auto resolved = resolve_version(tree, "fabric-loader-0.14.21-1.20.1");
    // The chain starts with the requested version and ends with its furthest parent.
    EXPECT_EQ(resolved.chain, (std::vector<std::string>{"fabric-loader-0.14.21-1.20.1", "1.20.1"}));
    EXPECT_EQ(resolved.merged["mainClass"], "net.fabricmc.loader.impl.launch.knot.KnotClient");
    EXPECT_EQ(resolved.merged["assetIndex"]["id"], "5");

    // Three ways to break a chain: orphan names a parent that has no file, loop-a and loop-b name
    // each other, and broken is cut off in the middle of its JSON.
    test::write_text(tree.version_json("orphan"), R"({"id": "orphan", "inheritsFrom": "1.99"})");
    test::write_text(tree.version_json("loop-a"), R"({"id": "loop-a", "inheritsFrom": "loop-b"})");
    test::write_text(tree.version_json("loop-b"), R"({"id": "loop-b", "inheritsFrom": "loop-a"})");
    test::write_text(tree.version_json("broken"), R"({"id": "broken", )");
    // The id also forms part of a path, so one that climbs out is an error just like one without a
    // file.
    for (const char* id : {"orphan", "loop-a", "broken", "../escape", "missing"})
        EXPECT_THROW(resolve_version(tree, id), GameLibError) << id;
}

TEST(VersionChain, MembersOfTheWrongTypeCountAsAbsent) {
    // Found by fuzzing: json's value() threw type_error for a member of another type, where the
    // library promises GameLibError or a result.
    auto parent = json::parse(R"({"id": "1.20.1", "arguments": "not an object",
        "libraries": [{"name": 5}, "not a library", {"name": "org.ow2.asm:asm:9.3"}]})");
    auto child = json::parse(
        R"({"id": "child", "inheritsFrom": "1.20.1", "arguments": {"jvm": "-Xone", "game": ["--x"]},
        "libraries": {"name": "not a list"}})");
    auto merged = merge_version(child, parent);
    // The child's libraries member is an object, not a list, so the parent's list stands. Its odd
    // entries are kept as they are; merging does not filter them.
    EXPECT_EQ(merged["libraries"], parent["libraries"]);
    // The child's jvm value is a bare string and the parent's arguments are no object, so neither
    // adds to jvm, which becomes an empty list. The child's valid game list survives beside it.
    EXPECT_EQ(merged["arguments"], json::parse(R"({"jvm": [], "game": ["--x"]})"));

    test::TempDir dir;
    GameTree tree(dir.path());
    test::write_text(tree.version_json("odd"), R"({"id": "odd", "inheritsFrom": 5, "libraries": 7})");
    auto resolved = resolve_version(tree, "odd");
    // A numeric inheritsFrom reads as no parent, so the chain ends at the version itself.
    EXPECT_EQ(resolved.chain, std::vector<std::string>{"odd"});

    auto libraries = select_libraries(json::parse(R"([
        {"name": "a:b:1",
         "downloads": {"artifact": {"path": "a/b/1/b-1.jar", "url": 5, "size": "big", "sha1": []}}},
        {"name": "c:d:1", "url": ["not text"]},
        {"name": "e:f:1", "natives": {"linux": "natives-linux"}, "extract": {"exclude": "META-INF/"}},
        {"name": "i:j:1", "natives": {"linux": "natives-linux"},
         "downloads": {"classifiers": {"natives-linux": "not an object"}}},
        {"name": "k:l:1", "natives": {"linux": 3}},
        {"name": "g:h:1", "rules": [{"action": 1}]},
        {"name": 9, "downloads": "none"}])"),
                                      LINUX, "https://libraries.example");
    // Only a:b and c:d reach the classpath. The entries with natives do not add a plain jar, the
    // rule with a numeric action allows nothing, and the entry without a text name is dropped.
    ASSERT_EQ(libraries.classpath.size(), 2u);
    EXPECT_EQ(libraries.classpath[0].path, "a/b/1/b-1.jar");
    EXPECT_EQ(libraries.classpath[0].url, "");
    EXPECT_EQ(libraries.classpath[0].sha1, "");
    // Minus one stands for an unknown size, which keeps it apart from a real size of zero.
    EXPECT_EQ(libraries.classpath[0].size, -1);
    // The entry's url is a list, so it counts as absent and the default repository is used.
    EXPECT_EQ(libraries.classpath[1].url, "https://libraries.example/c/d/1/d-1.jar");
    // The e:f entry has no downloads, so its native path is built from the name and classifier.
    // The i:j entry has downloads, but its classifier is no object, so it gives nothing, and
    // neither does the numeric classifier of k:l.
    ASSERT_EQ(libraries.natives.size(), 1u);
    EXPECT_EQ(libraries.natives[0].file.path, "e/f/1/f-1-natives-linux.jar");
    // The exclude member was a bare string, not a list, so no prefix is taken from it.
    EXPECT_TRUE(libraries.natives[0].exclude.empty());
}

}  // namespace
}  // namespace quelt::gamelib
