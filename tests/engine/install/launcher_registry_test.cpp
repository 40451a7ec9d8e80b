/*
 * Checks the installer registry: the fixed order of its ids, lookup without regard to case, the
 * error for an unknown id, and which installers can be built. Installers are cached between
 * lookups, yet they reach the application through the live TestHub. A cached one must therefore
 * follow when a hub ends and another begins.
 */
#include "engine/install/launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/install/minecraft_loader.h"
#include "test_hub.h"

namespace quelt {
namespace {

TEST(LauncherRegistry, IdsKeepTheirOrderAndLookupIgnoresCase) {
    test::TestHub hub;
    std::vector<std::string> ids;
    for (const auto& entry : Launcher::LOADERS()) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"queltcraft", "minecraft", "curseforge", "modrinth", "fabric", "forge",
                                             "neoforge", "quilt"}));

    auto plain = Launcher::get_loader("minecraft");
    EXPECT_EQ(Launcher::get_loader("MineCraft"), plain);
    EXPECT_EQ(Launcher::get_loader("MINECRAFT"), plain);
    EXPECT_NE(dynamic_cast<MinecraftLoader*>(plain.get()), nullptr);
    EXPECT_EQ(plain->get_name(), "Minecraft");

    Launcher::reset_cache();
    // plain still holds the old installer, so a rebuilt one cannot happen to get the same address.
    EXPECT_NE(Launcher::get_loader("minecraft"), plain) << "a start rebuilds the installers";
}

TEST(LauncherRegistry, UnknownIdsFailWithTheRegistryMessageAndAreLogged) {
    test::TestHub hub;
    for (const std::string name : {"Bogus", "", "quelt craft"}) {
        try {
            Launcher::get_loader(name);
            FAIL() << name;
        } catch (const std::invalid_argument& e) {
            // The message repeats the id as it was typed, also when it is empty.
            EXPECT_EQ(std::string(e.what()), "No loader class defined for '" + name + "'.");
        }
    }
    EXPECT_NE(hub.log_text().find("ERROR    No loader class defined for 'Bogus'."), std::string::npos);
}

TEST(LauncherRegistry, LoadersHoldOnlyRegistryInstallersThatCanBeBuilt) {
    test::TestHub hub;
    auto ids = Launcher::available_loader_ids();
    // Only the first four ids are pinned and what follows them is left open; the list must have at
    // least four entries for this range to be valid.
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4),
              (std::vector<std::string>{"queltcraft", "minecraft", "curseforge", "modrinth"}));
    std::vector<std::string> built;
    for (const auto& loader : Launcher::loaders()) built.push_back(loader->get_id());
    for (const char* id : {"queltcraft", "minecraft", "curseforge", "modrinth"})
        EXPECT_NE(std::find(built.begin(), built.end(), id), built.end()) << id;
    for (const auto& id : built) {
        // Having the id in the table is not enough: the second half of its entry must also test as
        // true.
        bool registered = std::any_of(Launcher::LOADERS().begin(), Launcher::LOADERS().end(),
                                      [&](const auto& entry) { return entry.first == id && entry.second; });
        EXPECT_TRUE(registered) << id;
    }
}

TEST(LauncherRegistry, InstallersReachTheLiveRunAndNoneOnceItEnded) {
    {
        test::TestHub hub;
        EXPECT_EQ(Launcher::get_loader("minecraft")->run(), &hub.app());
    }
    // No hub is alive here, so an installer cached during the first one has to report no run.
    EXPECT_EQ(Launcher::get_loader("minecraft")->run(), nullptr) << "an ended run is not reached through the cache";
    test::TestHub next;
    EXPECT_EQ(Launcher::get_loader("minecraft")->run(), &next.app());
    Launcher::reset_cache();
    EXPECT_EQ(Launcher::get_loader("minecraft")->run(), &next.app()) << "emptying the cache keeps the run";
}

}  // namespace
}  // namespace quelt
