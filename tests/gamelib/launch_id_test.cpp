// The launch version names the loaders install under, checked against real version documents:
// a name that differs from what the loader's own installer writes would make a finished install
// look missing, and a wrong game version read back would check the wrong jar.
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "gamelib/launch_id.h"

namespace quelt::gamelib {
namespace {

TEST(LaunchId, NamesMatchRealVersionDocumentsAndReadBackTheirGameVersion) {
    struct Case {
        const char* document;
        const char* loader;
        const char* loader_version;
    };
    for (const Case& c : {Case{"fabric-loader-0.14.21-1.20.1.installed.json", "fabric", "0.14.21"},
                          Case{"1.17.1-forge-37.0.97.json", "forge", "37.0.97"}}) {
        const json document = test::gamelib_fixture(c.document);
        const std::string id = document.at("id").get<std::string>();
        const std::string game = document.at("inheritsFrom").get<std::string>();
        EXPECT_EQ(launch_version_id(c.loader, game, c.loader_version), id);
        EXPECT_EQ(game_version_of_launch_id(id), game) << id;
    }
}

TEST(LaunchId, OtherLoadersAndPlainVersions) {
    EXPECT_EQ(launch_version_id("quilt", "1.21", "0.26.0"), "quilt-loader-0.26.0-1.21");
    EXPECT_EQ(launch_version_id("neoforge", "1.21.1", "21.1.77"), "neoforge-21.1.77");
    EXPECT_EQ(launch_version_id("neoforge", "1.20.1", "47.1.106"), "1.20.1-forge-47.1.106");
    EXPECT_EQ(launch_version_id("minecraft", "1.20.1", ""), "1.20.1");
    EXPECT_EQ(launch_version_id("liteloader", "1.12.2", "1"), "1.12.2");

    const std::pair<const char*, const char*> read_back[] = {
        {"quilt-loader-0.26.0-1.21", "1.21"},
        {"1.7.10-Forge10.13.3.1400-1.7.10", "1.7.10"},  // the legacy installers' own scheme
        {"neoforge-20.4.170-beta", "20.4.170-beta"},     // names no game version
        {"fabric-loader-0.15.11", "fabric"},             // too few parts to name a game version
        {"1.21-pre1", "1.21"},
        {"23w13a_or_b", "23w13a_or_b"},
    };
    for (const auto& [id, game] : read_back) EXPECT_EQ(game_version_of_launch_id(id), game) << id;
}

}  // namespace
}  // namespace quelt::gamelib
