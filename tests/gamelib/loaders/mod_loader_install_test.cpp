/*
 * Installs every supported mod loader from a local mirror into an empty folder, then launches the
 * result. A LoaderMirror builds the game and loader files, points the endpoints at itself and
 * knows which versions, launch ids and files to expect. After an install,
 * expect_launches_with_loader runs the real command against a fake game that writes down what it
 * was started with, and the checks read that record. Failing installs go through
 * expect_clean_failure, which wants a telling error and no launch version left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/fs/atomic_file.h"
#include "base/process/process_run.h"
#include "gamelib/errors.h"
#include "gamelib/gamelib.h"
#include "gamelib/mod_loader.h"
#include "loader_mirror.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

namespace stdfs = std::filesystem;
using test_support::LoaderMirror;

// Empty entries are kept. For "a:b" the passes end at 1 and at 3, the length; start then becomes 4
// and the loop stops. An empty classpath gives one empty entry, which the later check that entries
// exist would report.
std::vector<std::string> split_classpath(const std::string& classpath) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t at; start <= classpath.size(); start = at + 1) {
        at = classpath.find(':', start);
        if (at == std::string::npos) at = classpath.size();
        entries.push_back(classpath.substr(start, at - start));
    }
    return entries;
}

// Compares only the last part of each path, so a test can name a library file without knowing its
// folder.
bool has_file_named(const std::vector<std::string>& classpath, const std::string& name) {
    return std::any_of(classpath.begin(), classpath.end(),
                       [&](const std::string& entry) { return stdfs::path(entry).filename() == name; });
}

// Builds the launch command of an installed version, runs it and returns the fake game's record.
json launch_and_record(const std::string& launch_id, const std::string& mc) {
    // The folder has to exist before the launch, because it is the working directory of the
    // process as well as the game directory where the record is expected.
    auto game_dir = stdfs::path(mc) / "games" / launch_id;
    stdfs::create_directories(game_dir);
    // No Java executable is named here, so the command has to come up with one by itself.
    json options = {{"username", "Steve"}, {"uuid", "5627dd98-e6be-3c21-b8a8-e92344183641"}, {"token", "t"},
                    {"gameDirectory", game_dir.string()}};
    auto outcome = run_process(get_minecraft_command(launch_id, mc, options), game_dir);
    EXPECT_TRUE(outcome.ok()) << outcome.output;
    auto text = fs::read_file(game_dir / "fakegame-record.json");
    // A fatal assertion cannot be used in a function that returns a value, so the failure is noted
    // and an empty object returned instead of reading a missing file.
    if (!text) {
        ADD_FAILURE() << "the fake game wrote no record for " << launch_id;
        return json::object();
    }
    return json::parse(*text);
}

void expect_launches_with_loader(const mirror::LoaderRelease& release, const std::string& mc) {
    json record = launch_and_record(release.launch_id, mc);
    // The main class in the record shows that the loader itself was started; a good exit code
    // alone would also fit a launch of the plain game.
    EXPECT_EQ(record["properties"].value("quelt.loader.mainClass", ""), release.main_class);
    auto classpath = split_classpath(record.value("classpath", ""));
    for (const auto& file : release.library_files) EXPECT_TRUE(has_file_named(classpath, file)) << file;
    // The base game's own libraries and jar come along.
    EXPECT_TRUE(has_file_named(classpath, "library-00-1.0.0.jar"));
    EXPECT_TRUE(has_file_named(classpath, release.launch_id + ".jar"));
    // Java silently ignores classpath entries that do not exist, so a library that was never
    // downloaded could go unnoticed without this check.
    for (const auto& entry : classpath) EXPECT_TRUE(stdfs::exists(entry)) << entry;
}

struct LoaderCase {
    std::string id, name, game_version;
};

// Runs the same test once per loader, with the id, display name and game version taken from a
// LoaderCase.
class EachLoader : public testing::TestWithParam<LoaderCase> {};

TEST_P(EachLoader, InstallsTheNewestVersionWithTheGameAndLaunchesTheLoader) {
    const auto& param = GetParam();
    test::TempDir dir;
    // Declared after dir so that it is destroyed first: the endpoints are restored and the server
    // is gone before the folder it serves is deleted.
    LoaderMirror world(dir / "world", param.game_version);
    const auto& expected = world.loaders.latest.at(param.id);
    auto mc = (dir / "minecraft").string();

    auto loader = get_mod_loader(param.id);
    EXPECT_EQ(loader->get_id(), param.id);
    EXPECT_EQ(loader->get_name(), param.name);
    auto games = loader->get_minecraft_versions();
    EXPECT_NE(std::find(games.begin(), games.end(), param.game_version), games.end());
    // Only digits and dots may appear, which keeps out snapshots and pre-releases such as 23w13a
    // or 1.21-pre1.
    for (const auto& game : games) EXPECT_TRUE(game.find_first_not_of("0123456789.") == std::string::npos) << game;
    EXPECT_EQ(loader->get_latest_loader_version(param.game_version), expected.loader_version);
    EXPECT_EQ(loader->get_installed_version(param.game_version, expected.loader_version), expected.launch_id);

    std::vector<std::string> statuses;
    // Only the status callback is set. The ones for count and maximum are empty, and the install
    // has to cope with that.
    InstallCallbacks callbacks{[&](const std::string& status) { statuses.push_back(status); }, {}, {}};
    // Without a loader version the install must choose by itself, and the checks below expect the
    // newest one.
    loader->install(param.game_version, mc, std::nullopt, callbacks, std::nullopt);

    auto installed = get_installed_versions(mc);
    std::vector<std::string> ids;
    for (const auto& version : installed) ids.push_back(version["id"]);
    // Two versions, because the loader's document builds on the plain game, which is installed
    // along with it.
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), expected.launch_id), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), param.game_version), ids.end());
    EXPECT_EQ(statuses.back(), "Installation complete");
    expect_launches_with_loader(expected, mc);
}

// NeoForge runs with 1.20.4 because its 1.20.1 builds come from another artifact, which has its
// own test below. The last argument names each run after its loader id, so a failure shows at once
// which loader it was.
INSTANTIATE_TEST_SUITE_P(Loaders, EachLoader,
                         testing::Values(LoaderCase{"fabric", "Fabric", "1.20.1"}, LoaderCase{"quilt", "Quilt", "1.20.1"},
                                         LoaderCase{"forge", "Forge", "1.20.1"},
                                         LoaderCase{"neoforge", "NeoForge", "1.20.4"}),
                         [](const auto& info) { return info.param.id; });

TEST(ModLoaderInstall, APinnedLoaderVersionIsInstalledExactly) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1");
    auto mc = (dir / "minecraft").string();
    // All three loaders go into the same folder, so they also have to get along with each other
    // and share one installed 1.20.1.
    for (const auto& [id, pinned] : {std::pair{"fabric", world.loaders.fabric_pinned},
                                     {"quilt", world.loaders.quilt_pinned}, {"forge", world.loaders.forge_pinned}}) {
        auto loader = get_mod_loader(id);
        // If the pinned version were also the newest, the test would pass even when the pin is
        // ignored.
        ASSERT_NE(loader->get_latest_loader_version("1.20.1"), pinned.loader_version) << id;
        loader->install("1.20.1", mc, pinned.loader_version, {}, std::nullopt);
        EXPECT_TRUE(stdfs::exists(stdfs::path(mc) / "versions" / pinned.launch_id / (pinned.launch_id + ".json"))) << id;
        // The newest version must not be installed in place of the pinned one, or next to it.
        EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / "versions" / world.loaders.latest.at(id).launch_id)) << id;
    }
    expect_launches_with_loader(world.loaders.forge_pinned, mc);
}

// What the install dialog shows: each list newest first, what is a beta, and Forge's recommendation.
TEST(ModLoaderInstall, LoaderVersionListsSayWhichAreStableAndWhichIsRecommended) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1");
    using V = LoaderVersion;
    // The lists are newest first, and the first flag marks a stable version. Only Forge 47.2.0
    // carries the second flag, for the recommendation: it stands below the newer 47.2.17, so
    // recommended and newest are separate things.
    const std::pair<std::string, std::vector<V>> cases[] = {
        {"fabric", {{"0.16.0", false}, {"0.15.11", true}, {"0.15.10", true}}},
        {"quilt", {{"0.27.0-beta.1", false}, {"0.26.0", true}, {"0.25.1", true}}},
        {"forge", {{"47.2.17", true}, {"47.2.0", true, true}, {"47.1.99", true}, {"47.1.98", true}}},
        {"neoforge", {{"47.1.106", true}, {"47.1.82", true}, {"47.1.3", true}}}};
    for (const auto& [id, expected] : cases) EXPECT_EQ(get_mod_loader(id)->list_loader_versions("1.20.1"), expected) << id;
    // For 1.20.4 there are only betas. They must still be listed, marked as not stable, and not be
    // filtered away.
    const std::vector<V> neo_new = {{"20.4.170-beta", false}, {"20.4.160-beta", false}};
    EXPECT_EQ(get_mod_loader("neoforge")->list_loader_versions("1.20.4"), neo_new);
}

// NeoForge's 1.20.1 builds live under the older "net.neoforged:forge" artifact, named like Forge's.
TEST(ModLoaderInstall, NeoForgeForTheOlderGameVersionInstallsFromItsForgeArtifactAndLaunches) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1");
    auto mc = (dir / "minecraft").string();
    const auto& release = world.loaders.neoforge_on_forge_artifact;
    auto neoforge = get_mod_loader("neoforge");
    auto games = neoforge->get_minecraft_versions();
    // The list of game versions has to join both artifacts: 1.20.1 comes from the older one and
    // 1.20.4 from the newer.
    EXPECT_NE(std::find(games.begin(), games.end(), "1.20.1"), games.end());
    EXPECT_NE(std::find(games.begin(), games.end(), "1.20.4"), games.end());
    EXPECT_EQ(neoforge->get_latest_loader_version("1.20.1"), release.loader_version);
    EXPECT_EQ(neoforge->get_installed_version("1.20.1", release.loader_version), release.launch_id);
    // No version is given, so the choice of the newest also has to look in the older artifact.
    neoforge->install("1.20.1", mc, std::nullopt, {}, std::nullopt);
    json written = json::parse(*fs::read_file(stdfs::path(mc) / "versions" / release.launch_id / (release.launch_id + ".json")));
    EXPECT_EQ(written["id"], release.launch_id) << "the launch version is named as its installer names it";
    expect_launches_with_loader(release, mc);
}

// For 1.12.2 the mirror offers an installer in the older format. Callers see no difference: the
// same install call has to end in a launch version that runs.
TEST(ModLoaderInstall, OlderForgeInstallerFormatInstallsAndLaunches) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.12.2");
    auto mc = (dir / "minecraft").string();
    const auto& legacy = world.loaders.legacy_forge;
    auto forge = get_mod_loader("forge");
    EXPECT_EQ(forge->get_latest_loader_version("1.12.2"), legacy.loader_version);
    forge->install("1.12.2", mc, std::nullopt, {}, std::nullopt);
    json written = json::parse(*fs::read_file(stdfs::path(mc) / "versions" / legacy.launch_id / (legacy.launch_id + ".json")));
    EXPECT_EQ(written["id"], legacy.launch_id);
    // This link to the plain game is what lets the launch add the game's own libraries and jar to
    // those of the loader.
    EXPECT_EQ(written["inheritsFrom"], "1.12.2");
    expect_launches_with_loader(legacy, mc);
}

// Expects an install to throw a GameLibError whose text contains message_part, and to leave no
// launch version. An empty message_part is found in any text, so it checks only the type of the
// error and the clean state.
void expect_clean_failure(const std::string& loader_id, const std::string& game, const std::string& version,
                          const std::string& mc, const std::string& message_part) {
    auto loader = get_mod_loader(loader_id);
    // Worked out before the install, as a failed one leaves no document to read the name from.
    const std::string launch_id = loader->get_installed_version(game, version);
    try {
        loader->install(game, mc, version, {}, std::nullopt);
        ADD_FAILURE() << loader_id << " " << version << " installed";
    } catch (const GameLibError& error) {
        EXPECT_NE(std::string(error.what()).find(message_part), std::string::npos)
            << loader_id << " " << version << ": " << error.what();
    }
    // The whole folder has to be absent, not just the document in it. The loop after it checks the
    // same through the public list of installed versions.
    EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / "versions" / launch_id)) << launch_id;
    for (const auto& installed : get_installed_versions(mc)) EXPECT_NE(installed["id"], launch_id);
}

// The promotions are a preference: whatever shape the answer has, the version list still answers.
TEST(ModLoaderInstall, ForgePromotionsOfAnotherShapeCountAsAbsent) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.12.2");
    stdfs::path promotions;
    // Searches by file name, so the test does not depend on where the mirror puts the file.
    for (const auto& entry : stdfs::recursive_directory_iterator(dir / "world"))
        if (entry.path().filename() == "promotions_slim.json") promotions = entry.path();
    ASSERT_FALSE(promotions.empty());
    auto forge = get_mod_loader("forge");
    // Taken from the plain version list, which does not depend on the promotions: this is the
    // fallback each broken shape must lead to.
    const std::string newest = forge->get_loader_versions("1.12.2").front();
    for (const char* shape : {"[1, 2]", "\"text\"", "{\"promos\": [\"1.12.2-latest\"]}",
                              "{\"promos\": {\"1.12.2-recommended\": 5, \"1.12.2-latest\": null}}", "not json"}) {
        SCOPED_TRACE(shape);
        // The mirror serves files from this folder, so the rewritten file is the next answer the
        // loader gets. The shapes range from valid JSON of the wrong kind, through the right keys
        // with values that are not text, to something that is not JSON.
        fs::write_file_atomic(promotions, shape);
        std::string chosen;
        // The variable is declared outside because the macro runs its statement in a block of its
        // own.
        EXPECT_NO_THROW(chosen = forge->get_latest_loader_version("1.12.2"));
        EXPECT_EQ(chosen, newest);
    }
}

TEST(ModLoaderInstall, BrokenInstallsEndWithAClearErrorAndNoLaunchVersion) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1");
    auto mc = (dir / "minecraft").string();
    const auto& loaders = world.loaders;
    // Here a processor itself fails, and its own message has to reach the user. In the next case
    // the processor ends normally but its output does not have the expected digest.
    expect_clean_failure("forge", "1.20.1", loaders.forge_failing_processor, mc, "patch does not apply");
    expect_clean_failure("forge", "1.20.1", loaders.forge_wrong_output, mc, "expected " + std::string(40, '0'));
    const std::string full = "1.20.1-" + loaders.forge_wrong_output;
    auto bad_output = stdfs::path(mc) / "libraries/net/minecraftforge/forge" / full / ("forge-" + full + "-client.jar");
    // Deleting the launch version is not enough: the rejected output must not stay among the
    // libraries either. Its path follows the Maven layout, with the version in the folder name and
    // again in the file name.
    EXPECT_FALSE(stdfs::exists(bad_output));

    // These versions are in no list, so the error should name the game version and not report a
    // failed download.
    for (const auto& [id, missing] : {std::pair{"fabric", "9.9.9"}, {"quilt", "9.9.9"}, {"forge", "99.0.0"}})
        expect_clean_failure(id, "1.20.1", missing, mc, "not available for Minecraft 1.20.1");
    for (const std::string id : list_mod_loaders()) {
        // No loader supports game version 1.0. Asking for the newest version must throw instead of
        // returning an empty string, and an install that names a version must fail just as
        // cleanly.
        EXPECT_THROW(get_mod_loader(id)->get_latest_loader_version("1.0"), GameLibError) << id;
        expect_clean_failure(id, "1.0", "1.0.0", mc, "");
    }
    // The base game the failed installs brought along is intact and still the only version.
    EXPECT_EQ(get_installed_versions(mc).size(), 1u);
}

TEST(ModLoaderInstall, AListedVersionWhoseInstallerIsMissingFailsCleanly) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.4");
    // The version is listed, so the check for known versions lets it through, and the failure
    // comes only when its installer is fetched. The error must mention the installer.
    expect_clean_failure("neoforge", "1.20.4", world.loaders.neoforge_without_installer, (dir / "minecraft").string(),
                         "installer");
}

TEST(ModLoaderRegistry, KnowsFourLoadersAndRefusesOthers) {
    EXPECT_EQ(list_mod_loaders(), (std::vector<std::string>{"fabric", "forge", "neoforge", "quilt"}));
    // No mirror is set up in this test: the launch names follow from the loader, game and version
    // alone. NeoForge's name leaves out the game version, while the other three contain it.
    EXPECT_EQ(get_mod_loader("neoforge")->get_installed_version("1.20.4", "20.4.170-beta"), "neoforge-20.4.170-beta");
    EXPECT_EQ(get_mod_loader("forge")->get_installed_version("1.20.1", "47.2.0"), "1.20.1-forge-47.2.0");
    EXPECT_EQ(get_mod_loader("fabric")->get_installed_version("1.20.1", "0.15.11"), "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(get_mod_loader("quilt")->get_installed_version("1.20.1", "0.26.0"), "quilt-loader-0.26.0-1.20.1");
    EXPECT_THROW(get_mod_loader("liteloader"), GameLibError);
    // Ids are matched exactly, so the display name with its capital letter is refused like an
    // unknown loader.
    EXPECT_THROW(get_mod_loader("Fabric"), GameLibError);
}

}  // namespace
}  // namespace quelt::gamelib
