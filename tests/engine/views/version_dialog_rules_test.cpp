/*
 * Checks the rules behind the install and copy dialogs, first on values alone and then on real
 * folders. The early tests hand a made-up registry, record list or pack to the rule functions and
 * compare what comes back. The later ones share a fixture that points the Versions singleton at a
 * fresh temporary game folder. There a source record is saved and its files are written before
 * copy_version runs, and the outcome is judged by both the stored record and the files on disk. A
 * refused copy has to leave both as they were.
 */
#include <gtest/gtest.h>

#include "engine/views/version_copy.h"
#include "engine/catalogue/versions.h"
#include "engine/views/version_dialog_rules.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

TEST(VersionDialogRules, EachDialogOffersItsKindsInRegistryOrderOnce) {
    // The list holds fabric twice, two kinds that neither dialog offers (curseforge and modrinth),
    // and queltcraft ahead of minecraft, so filtering, duplicates and order all show in the
    // results.
    const std::vector<TypeOption> registry = {{"queltcraft", "QueltCraft"}, {"minecraft", "Minecraft"},
                                              {"curseforge", "CurseForge"}, {"modrinth", "Modrinth"},
                                              {"fabric", "Fabric"},         {"forge", "Forge"},
                                              {"fabric", "Fabric again"},   {"neoforge", "NeoForge"},
                                              {"quilt", "Quilt"}};
    auto ids = [](const std::vector<TypeOption>& options) {
        std::vector<std::string> out;
        for (const auto& option : options) out.push_back(option.id);
        return out;
    };
    // Plain Minecraft comes out first although the registry has it second; the others keep their
    // registry order.
    EXPECT_EQ(ids(type_options(registry, VersionDialog::Install)),
              (std::vector<std::string>{"minecraft", "queltcraft", "fabric", "forge", "neoforge", "quilt"}));
    EXPECT_EQ(ids(type_options(registry, VersionDialog::Copy)),
              (std::vector<std::string>{"minecraft", "fabric", "forge", "neoforge", "quilt"}));
    // Of two entries with one id the first is kept, so the name is not "Fabric again".
    EXPECT_EQ(type_options(registry, VersionDialog::Copy)[1].name, "Fabric");
}

TEST(VersionDialogRules, NamesThatWouldTakeAnotherVersionsFolderOrASharedOneAreRefused) {
    // The second record's key and game folder differ, and its path ends in a slash: a new name has
    // to be compared with both, and the slash must not hide the match with creative_world.
    const std::vector<Version> records = {
        Version("Survival", json{{"name", "Survival"}}),
        Version("old_copy_record", json{{"name", "Old copy"}, {"path", "creative_world/"}}),
    };
    struct Case {
        std::string name;
        std::optional<std::string> problem;
    };
    // The exact name is reported as version_exists, while a name that differs only in case gets
    // version_key_taken. Reserved folder names match in any case but only as a whole, which is why
    // "Versions 2" passes.
    const std::vector<Case> cases = {
        {"   ", "fill_all_fields"},
        {"Survival", "version_exists"},
        {"survival", "version_key_taken"},  // another spelling of a taken key
        {"SURVIVAL", "version_key_taken"},
        {"Versions", "version_name_unavailable"},
        {"libraries", "version_name_unavailable"},
        {"Games", "version_name_unavailable"},
        {"runtime", "version_name_unavailable"},
        {"assets", "version_name_unavailable"},
        {"Creative World", "version_key_taken"},  // another record's game folder
        {"Survival (Copy)", std::nullopt},
        {"Versions 2", std::nullopt},
    };
    for (const auto& c : cases) {
        auto problem = new_name_problem(c.name, records);
        EXPECT_EQ(problem ? std::optional(problem->key) : std::nullopt, c.problem) << c.name;
    }
}

// Only the loader varies between the packs made here. force_update and the JVM arguments are set
// so that a copy can show which of them it carries over.
Version pack_source(const std::string& loader) {
    return Version("Pack", json{{"name", "Pack"}, {"client", "QueltCraft"}, {"version", "1.20.1"},
                                {"loader", loader}, {"loader_version", "0.15.11"}, {"force_update", true},
                                {"options", {{"jvmArguments", {"-Xmx4G"}}}}});
}

TEST(VersionDialogRules, APackCopyBecomesThePlainOrLoaderVersionChosen) {
    const Version pack = pack_source("fabric-loader-0.15.11-1.20.1");
    struct Case {
        std::string type, client, loader;
    };
    // The loader name is rebuilt from the game version 1.20.1 and the loader version 0.15.11 in
    // the pattern of the chosen type. Plain Minecraft drops the loader version and keeps 1.20.1.
    for (const auto& c : std::vector<Case>{{"fabric", "Fabric", "fabric-loader-0.15.11-1.20.1"},
                                           {"forge", "Forge", "1.20.1-forge-0.15.11"},
                                           {"quilt", "Quilt", "quilt-loader-0.15.11-1.20.1"},
                                           // NeoForge on 1.20.1 is named as its installer names it.
                                           {"neoforge", "Neoforge", "1.20.1-forge-0.15.11"},
                                           {"minecraft", "Minecraft", "1.20.1"}}) {
        EXPECT_EQ(copy_client_and_loader(pack, c.type), std::make_pair(c.client, c.loader)) << c.type;
    }
    // A launch version without dashes names nothing installed: the first start installs it.
    EXPECT_EQ(copy_client_and_loader(pack_source("pack"), "fabric"), std::make_pair(std::string("Fabric"), std::string("fabric")));

    // A source that is not a pack keeps its own loader, even when the type asked for is minecraft.
    // With no loader recorded the result is "Minecraft" rather than an empty string.
    const Version fabric("Modded", json{{"client", "Fabric"}, {"loader", "fabric-loader-0.15.11-1.20.1"}});
    EXPECT_EQ(copy_client_and_loader(fabric, "minecraft").second, "fabric-loader-0.15.11-1.20.1");
    const Version bare("Bare", json{{"client", "Minecraft"}});
    EXPECT_EQ(copy_client_and_loader(bare, "minecraft").second, "Minecraft");

    // The options travel with the copy, but force_update is switched off and the record no longer
    // counts as a QueltCraft pack.
    const json data = copy_record_data(pack, "Pack (Copy)", "fabric", "pack__copy_");
    EXPECT_EQ(data["force_update"], false);
    EXPECT_EQ(data["path"], "pack__copy_");
    EXPECT_EQ(data["options"]["jvmArguments"], json({"-Xmx4G"}));
    EXPECT_FALSE(Version("pack__copy_", data).is_queltcraft());
}

class VersionCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The singleton outlives a single test, so one left behind is dropped before a new one is
        // created on this test's folder.
        Versions::reset_instance();
        stdfs::create_directories(game_dir_);
        Versions::create_instance(game_dir_);
    }
    // Runs before dir_ is destroyed, so no instance is left pointing at this test's folder.
    void TearDown() override { Versions::reset_instance(); }
    test::TempDir dir_;
    // Built from dir_, so it has to stay declared after it.
    stdfs::path game_dir_ = dir_ / "minecraft";
};

TEST_F(VersionCopyTest, TheTreeIsCopiedBesideTheInstallsAndTheRecordSavedUnderTheNewKey) {
    // The path is absolute here, while the copy's stored path is expected relative to the game
    // folder.
    Version source("Modded", json{{"name", "Modded"}, {"client", "Fabric"}, {"version", "1.20.1"},
                                  {"loader", "fabric-loader-0.15.11-1.20.1"},
                                  {"path", (game_dir_ / "games" / "modded").string()}});
    source.save();
    test::write_text(game_dir_ / "games" / "modded" / "saves" / "World" / "level.dat", "world");

    // The blanks around the name are trimmed, then "Modded 2" becomes the key modded_2: lower
    // case, with an underscore for the space. The type asked for does not turn this Fabric source
    // into plain Minecraft.
    Version copy = copy_version(source, " Modded 2 ", "minecraft");
    EXPECT_EQ(copy.version_id, "modded_2");
    EXPECT_EQ(test::read_text(game_dir_ / "games" / "modded_2" / "saves" / "World" / "level.dat"), "world");
    auto stored = Versions::instance().get("modded_2");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Modded 2");
    EXPECT_EQ(stored->client, "Fabric");
    EXPECT_EQ(stored->loader, "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(stored->path, "games/modded_2");
    EXPECT_EQ(test::read_text(game_dir_ / "games" / "modded" / "saves" / "World" / "level.dat"), "world");
    EXPECT_FALSE(stdfs::exists(game_dir_ / "modded_2"));
}

// The game folder may be one the player already played in: its folders are theirs.
TEST_F(VersionCopyTest, AFolderThatIsThereAlreadyIsNeverReplaced) {
    Version source("Modded", json{{"name", "Modded"}, {"client", "Fabric"}, {"path", "games/modded"}});
    source.save();
    test::write_text(game_dir_ / "games" / "modded" / "options.txt", "copied");
    test::write_text(game_dir_ / "saves" / "World" / "level.dat", "the player's world");
    test::write_text(game_dir_ / "games" / "left_over" / "saves" / "Old" / "level.dat", "an older world");

    // "Saves" once landed on <game folder>/saves and wiped every world in it.
    Version copy = copy_version(source, "Saves", "minecraft");
    // The name "Saves" is allowed because its copy goes to games/saves, which leaves the world
    // under saves alone.
    EXPECT_EQ(test::read_text(game_dir_ / "saves" / "World" / "level.dat"), "the player's world");
    EXPECT_EQ(test::read_text(game_dir_ / "games" / "saves" / "options.txt"), "copied");

    // Caught by hand instead of with EXPECT_THROW because the folder carried by the exception is
    // checked too.
    try {
        copy_version(source, "Left Over", "minecraft");
        ADD_FAILURE() << "a folder no version uses was replaced";
    } catch (const CopyTargetExists& refused) {
        EXPECT_EQ(refused.folder(), game_dir_ / "games" / "left_over");
    }
    EXPECT_EQ(test::read_text(game_dir_ / "games" / "left_over" / "saves" / "Old" / "level.dat"), "an older world");
    EXPECT_FALSE(Versions::instance().get("left_over"));
}

TEST_F(VersionCopyTest, ARefusedNameWritesNothing) {
    Version first("First", json{{"name", "First"}, {"client", "Minecraft"}, {"path", "first"}});
    first.save();
    test::write_text(game_dir_ / "first" / "options.txt", "mine");
    Version other("Other", json{{"name", "Other"}, {"client", "Minecraft"},
                                {"path", (game_dir_ / "games" / "kept" / "inner").string()}});
    other.save();
    test::write_text(game_dir_ / "games" / "kept" / "inner" / "options.txt", "theirs");
    test::write_text(game_dir_ / "versions" / "1.20.1" / "1.20.1.json", "{}");

    // Each name fails for its own reason: another spelling of First, a reserved folder, a folder
    // that encloses Other's games/kept/inner, and a name already in use.
    for (const std::string name : {"FIRST", "Versions", "Kept", "Other"}) {
        EXPECT_THROW(copy_version(first, name, "minecraft"), CopyNameRefused) << name;
    }
    EXPECT_EQ(test::read_text(game_dir_ / "first" / "options.txt"), "mine");
    EXPECT_EQ(test::read_text(game_dir_ / "games" / "kept" / "inner" / "options.txt"), "theirs");
    EXPECT_EQ(test::read_text(game_dir_ / "versions" / "1.20.1" / "1.20.1.json"), "{}");
    // Just the two records saved above: none of the four attempts added one.
    EXPECT_EQ(Versions::instance().all().size(), 2u);
}

}  // namespace
}  // namespace quelt
