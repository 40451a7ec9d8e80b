/*
 * Builds a throwaway tree of Java homes and checks that find_java_homes returns them as canonical
 * paths, each once and in a fixed order: JAVA_HOME first, then PATH, then the parent folders as
 * listed. Variables come from a callback over a local map instead of the real environment.
 */
#include <gtest/gtest.h>

#include <map>

#include "gamelib/java_discovery.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

namespace stdfs = std::filesystem;

void make_java(const stdfs::path& home) {
    test::write_text(home / "bin" / "java", "#!/bin/sh\n");
}

TEST(JavaDiscovery, FindsHomesOnceInOrderAndFollowsLinks) {
    test::TempDir dir;
    auto jvm = dir / "jvm";
    make_java(jvm / "jdk-21");
    make_java(jvm / "jdk-17");
    stdfs::create_directories(jvm / "not-a-java");
    make_java(dir / "custom" / "temurin-8");
    make_java(dir / "Bundles" / "zulu.jdk" / "Contents" / "Home");  // macOS layout
    stdfs::create_directories(dir / "usr-bin");
    stdfs::create_symlink(jvm / "jdk-17" / "bin" / "java", dir / "usr-bin" / "java");

    std::map<std::string, std::string> environment = {
        {"JAVA_HOME", (dir / "custom" / "temurin-8").string()},
        {"PATH", "/nonexistent:" + (dir / "usr-bin").string()}};
    JavaSearch search;
    search.platform = {"linux", "6.1", "x86_64"};
    search.environment = [&](const std::string& name) -> std::optional<std::string> {
        auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // jdk-17 can be reached through the PATH link and as a child of jvm, yet is expected once, at
    // its PATH position ahead of jdk-21. The folder "missing" does not exist and must be passed
    // over without an error.
    search.parent_folders = {jvm, dir / "Bundles", dir / "missing"};
    std::vector<stdfs::path> expected = {stdfs::canonical(dir / "custom" / "temurin-8"), stdfs::canonical(jvm / "jdk-17"),
                                         stdfs::canonical(jvm / "jdk-21"),
                                         stdfs::canonical(dir / "Bundles" / "zulu.jdk" / "Contents" / "Home")};
    EXPECT_EQ(find_java_homes(search), expected);
}

}  // namespace
}  // namespace quelt::gamelib
