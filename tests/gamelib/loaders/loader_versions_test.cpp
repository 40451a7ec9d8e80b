/*
 * Checks the parts of the mod loader code that need no server: reading a game version out of a
 * NeoForge version, ordering versions, reading Maven metadata, and refusing a bad installer
 * profile. The first three compare plain inputs and results. The profile tests go through
 * expect_refused, which lays out a small unpacked installer on disk, runs install_from_installer
 * and expects a given error with no version folder left.
 */
#include <gtest/gtest.h>

#include "base/fs/atomic_file.h"
#include "gamelib/errors.h"
#include "gamelib/loaders/forge_loader.h"
#include "gamelib/loaders/installer_job.h"
#include "gamelib/loaders/loader_http.h"
#include "gamelib/loaders/maven_metadata.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

namespace stdfs = std::filesystem;

TEST(LoaderVersions, NeoForgeVersionsNameTheirGameVersion) {
    const std::pair<const char*, const char*> cases[] = {
        {"20.4.170-beta", "1.20.4"}, {"21.1.77", "1.21.1"}, {"21.0.3", "1.21"}, {"20.2.3-beta", "1.20.2"},
        {"0.25w14craftmine.3-beta", ""}, {"banana", ""}, {"19.2.1", ""}};
    for (const auto& [version, game] : cases)
        EXPECT_EQ(neoforge_game_version(version).value_or(""), game) << version;
}

TEST(LoaderVersions, NewerComparesNumbersAsNumbersAndPreReleasesBelowReleases) {
    // Compared as text, "47.10.0" would sort below "47.9.3", since '1' comes before '9'.
    EXPECT_TRUE(version_newer("47.10.0", "47.9.3"));
    EXPECT_TRUE(version_newer("20.4.170", "20.4.170-beta"));
    EXPECT_TRUE(version_newer("20.4.170-beta", "20.4.167"));
    EXPECT_TRUE(version_newer("1.20.1", "1.20"));
    EXPECT_FALSE(version_newer("0.15.11", "0.15.11"));
    EXPECT_FALSE(version_newer("14.23.5.2859", "47.2.0"));
}

TEST(LoaderVersions, MavenMetadataGivesTheVersionsInOrder) {
    // Covers four details at once: blanks around a version are trimmed, "&amp;" is decoded, an
    // empty element is dropped, and a version element outside the versions list is ignored.
    const std::string xml = R"(<?xml version="1.0"?><metadata><versioning><latest>2</latest><versions>
        <version> 1.20.1-47.2.0 </version><version>a&amp;b</version><version></version></versions>
        </versioning><version>outside</version></metadata>)";
    EXPECT_EQ(maven_versions(xml), (std::vector<std::string>{"1.20.1-47.2.0", "a&b"}));
    EXPECT_TRUE(maven_versions("<html>not maven</html>").empty());
}

// An unpacked installer whose profile is `profile`, for the checks made before anything runs.
void expect_refused(const json& profile, const std::string& message_part) {
    test::TempDir dir;
    InstallerJob job;
    job.tree = GameTree(dir / "minecraft");
    job.mc_version = "1.20.1";
    job.launch_id = "1.20.1-forge-1.0";
    job.unpacked = dir / "unpacked";
    job.work = dir / "work";
    job.java = "java";
    fs::write_file_atomic(job.unpacked / "install_profile.json", profile.dump());
    fs::write_file_atomic(job.unpacked / "version.json", R"({"id": "x", "libraries": []})");
    // This file really exists one level above the unpacked folder. A profile that names
    // "/../secret.txt" must therefore be refused for leaving the installer, not merely because
    // nothing was found.
    fs::write_file_atomic(dir / "secret.txt", "outside the installer");
    try {
        install_from_installer(job);
        ADD_FAILURE() << "accepted " << profile.dump();
    } catch (const GameLibError& error) {
        EXPECT_NE(std::string(error.what()).find(message_part), std::string::npos) << error.what();
    }
    // The refusal has to come before the version folder is created, as a leftover folder would
    // look like the start of an install.
    EXPECT_FALSE(stdfs::exists(job.tree.version_dir(job.launch_id)));
}

TEST(InstallerProfile, HostileOrMismatchedProfilesAreRefusedBeforeAnythingIsWritten) {
    expect_refused(json::parse(R"({"minecraft": "1.19.2", "json": "/version.json"})"), "for Minecraft 1.19.2");
    expect_refused(json::parse(R"({"minecraft": "1.20.1", "json": "/../secret.txt"})"), "no member");
    expect_refused(json::parse(R"({"minecraft": "1.20.1", "data": {"X": {"client": "/../secret.txt"}}})"), "no member");
    expect_refused(json::parse(R"({"minecraft": "1.20.1", "data": {"X": {"client": "[../../etc:passwd:1]"}}})"),
                   "malformed library");
    // The processor uses a name that the profile's data does not define, so the error must quote
    // it instead of passing the braces through.
    expect_refused(json::parse(R"({"minecraft": "1.20.1", "processors": [{"jar": "a:b:1", "args": ["{NOPE}"],
                                   "outputs": {"{NOPE}": "'00'"}}]})"),
                   "unknown data {NOPE}");
    expect_refused(json::parse(R"({"minecraft": "1.20.1", "processors": [{"jar": "a:b:1", "args": []}]})"),
                   "Processor a:b:1 is missing");
    // From here on the profiles have the older layout, with "install" and "versionInfo" at the
    // top.
    expect_refused(json::parse(R"({"install": {"minecraft": "1.20.1"}, "versionInfo": {}})"), "incomplete");
    expect_refused(json::parse(R"({"install": {"minecraft": "1.20.1", "path": "f:f:1", "filePath": "../secret.txt"},
                                   "versionInfo": {"libraries": []}})"),
                   "no member");
}

}  // namespace
}  // namespace quelt::gamelib
