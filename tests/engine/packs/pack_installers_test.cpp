// The three modpack installers end to end: each installs from the loopback mirror and launches the
// fake game through the record, and hostile packs never write outside the version's folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/services/queltcraft_api.h"
#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "engine/install/launcher.h"
#include "engine/install/test_hub.h"
#include "engine/catalogue/version.h"
#include "engine/catalogue/versions.h"
#include "engine/settings/profiles.h"
#include "engine/launch/version_actions.h"
#include "pack_mirror.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// Lists regular files as paths relative to `root` with forward slashes, sorted, so a test can
// compare the whole tree with one literal list whatever order the directory iterator gives.
// Directories are left out, so an empty folder does not show and needs a check of its own. A
// `root` that does not exist makes the iterator throw.
std::vector<std::string> files_below(const stdfs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.push_back(stdfs::relative(entry.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file a hostile pack could have planted: anything named "escape..." below the whole test
// folder that is not inside `allowed`.
std::vector<std::string> escapes(const stdfs::path& root, const stdfs::path& allowed) {
    // Directories are looked at as well as files, so a folder made under such a name counts too.
    std::vector<std::string> found;
    for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // `rfind` with position 0 can match at the very start only, which makes it a prefix test:
        // "escape-alpha.jar" goes on to the next check, "my-escape.txt" is passed over.
        if (name.rfind("escape", 0) != 0) continue;
        // The added slash keeps a sibling whose name merely begins the same from counting as
        // inside: with `allowed` ending in "games/evil", a file below "games/evil2" is still
        // reported.
        if (entry.path().string().rfind(allowed.string() + "/", 0) == 0) continue;
        found.push_back(entry.path().string());
    }
    return found;
}

// Gives each test its own mirror, launcher home and default player. Tests change the mirror's
// `pack` in place and install through `Launcher::get_loader`; the mirror's pack routes read `pack`
// as requests come, so such a change takes effect without a restart, apart from answers the API
// has cached.
class PackInstallers : public ::testing::Test {
protected:
    void SetUp() override {
        // The API's caches are reached through static calls and would outlive one test's mirror,
        // so they are dropped before as well as after a test.
        QueltCraftAPI::reset_caches();
        json steve = {{"name", "Steve"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
        // Installing and launching need a player. The profile has to exist before it can be made
        // the default, and a failed ASSERT in SetUp keeps the test body from running at all.
        ASSERT_TRUE(hub_.app().profiles().create_profile("Steve", steve).status);
        ASSERT_TRUE(hub_.app().profiles().set_default_profile("Steve"));
    }
    void TearDown() override {
        // One test replaces the clock with a fixed one; nullptr takes it out again, so the next
        // test's caches do not age by it.
        QueltCraftAPI::set_clock_for_tests(nullptr);
        QueltCraftAPI::reset_caches();
    }

    // A version installs into the folder below this one named after its `version_id`.
    stdfs::path games() const { return hub_.minecraft_dir() / "games"; }

    // Starts the record the way the play button does and answers what the fake game received.
    json launch(Version& record) {
        const stdfs::path game_dir = *record.path;
        // A record left by an earlier launch would satisfy the first poll below, and the test
        // would judge the old run.
        stdfs::remove(game_dir / "fakegame-record.json");
        Result result = start_version(record, hub_.app());
        EXPECT_TRUE(result.status) << result.text << "\n" << hub_.log_text();
        // The file is polled for because it may appear some time after `start_version` has
        // returned: 300 rounds of 50 ms, about 15 seconds before giving up.
        for (int i = 0; i < 300; ++i) {
            auto text = fs::read_file(game_dir / "fakegame-record.json");
            // The closing newline is taken as the sign that the record is written to its end;
            // without this check a half-written file would be parsed and throw.
            if (text && !text->empty() && text->back() == '\n') return json::parse(*text);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the game did not start\n" << hub_.log_text();
        return json::object();
    }

    // Both lookups have defaults, so the empty object from a failed launch gives "" and shows up
    // as a plain mismatch instead of an exception.
    static std::string main_class(const json& game_record) {
        return game_record.value("properties", json::object()).value("quelt.loader.mainClass", "");
    }

    // The order of these members matters. The mirror is built in a folder below `dir_` and
    // redirects the endpoints in its constructor, so the hub is created with them already in
    // place. Destruction runs the other way: the hub goes first, then the mirror stops its server
    // and restores the endpoints, and the folder goes last.
    test::TempDir dir_;
    test::PackMirror mirror_{dir_ / "mirror"};
    test::TestHub hub_;
};

TEST_F(PackInstallers, ModrinthPackInstallsItsExactLoaderFilesAndOverridesAndLaunches) {
    const auto& pack = mirror_.pack;
    // Before the install `version` holds the pack version's id and `client` the pack source; the
    // install rewrites them to the game version and the loader's name, as the checks below show.
    Version record(pack.modrinth_pack_id, {{"id", pack.modrinth_pack_id},
                                           {"name", "Quelt Modrinth"},
                                           {"version", pack.modrinth_pack_version_id},
                                           {"client", "modrinth"}});
    Launcher::get_loader("modrinth")->install(record);

    const auto& fabric = mirror_.loaders.fabric_pinned;
    EXPECT_EQ(record.loader, fabric.launch_id);
    EXPECT_EQ(record.loader_version, fabric.loader_version);
    EXPECT_EQ(record.version, pack.game_version);
    EXPECT_EQ(record.client, "Fabric");
    const stdfs::path game_dir = games() / record.version_id;
    EXPECT_EQ(record.path, game_dir.string());
    // The complete listing is compared, so a stray extra file fails the test as surely as a
    // missing one.
    EXPECT_EQ(files_below(game_dir),
              (std::vector<std::string>{"config/client-only.cfg", "config/quelt-test.cfg", "mods/quelt-alpha-1.0.0.jar",
                                        "mods/quelt-beta-1.0.0.jar", "options.txt"}))
        << "the client's files and overrides, no server-only mod or overrides, no archive left";
    EXPECT_EQ(test::read_text(game_dir / "options.txt"), "lang:en_us\nrenderDistance:12\n") << "the client layer wins";
    // Zero requests shows that the server-only mod was never fetched, which the listing alone
    // could not tell from one fetched and then deleted.
    EXPECT_EQ(mirror_.server.request_count("/mod-files/quelt-delta-1.0.0.jar"), 0u);
    // An ASSERT, because the next line dereferences what this lookup returns.
    ASSERT_TRUE(Versions::instance().get(record.version_id));
    EXPECT_EQ(Versions::instance().get(record.version_id)->loader, fabric.launch_id);

    // The main class comes from the process that really started, so this covers the whole way from
    // pack index to loader to launch command.
    EXPECT_EQ(main_class(launch(record)), fabric.main_class);
}

TEST_F(PackInstallers, CurseForgeExportAndLooseManifestInstallForgeModsAndOverrides) {
    const auto& forge = mirror_.loaders.forge_pinned;
    // The two forms of one pack. Their overrides hold the same file with different text, so
    // `override_text` tells which source the installed copy came from.
    struct Source {
        std::string name;
        stdfs::path file;
        std::string kind, override_text;
    };
    for (const auto& source : {Source{"CF Zip", mirror_.pack.curseforge_zip, "zip", "source=zip\n"},
                               Source{"CF Loose", mirror_.pack.curseforge_manifest, "manifest", "source=loose\n"}}) {
        // The source file travels in the record's options. "keep" stands for an option that has
        // nothing to do with the install and has to come through it unchanged.
        Version record(source.name, {{"name", source.name},
                                     {"version", mirror_.pack.game_version},
                                     {"client", "curseforge"},
                                     {"options", {{"curseforge_source_path", source.file.string()},
                                                  {"curseforge_source_type", source.kind},
                                                  {"keep", "me"}}}});
        Launcher::get_loader("curseforge")->install(record);
        EXPECT_EQ(record.loader, forge.launch_id) << source.name;
        EXPECT_EQ(record.loader_version, forge.loader_version);
        EXPECT_EQ(record.client, "Forge");
        EXPECT_EQ(record.options["keep"], "me");
        // The manifest's own name and version are kept in the options, as the record's name is the
        // one given above and its version is that of the game.
        EXPECT_EQ(record.options["curseforge_manifest_name"], "Quelt CurseForge Pack");
        EXPECT_EQ(record.options["curseforge_manifest_version"], "1.0.0");
        // The source path and type serve the install alone. They are taken out afterwards, so the
        // record does not point at a file that may be gone later.
        EXPECT_FALSE(record.options.contains("curseforge_source_path"));
        EXPECT_FALSE(record.options.contains("curseforge_source_type"));
        const stdfs::path game_dir = games() / record.version_id;
        // Both forms have to end in the same set of files; the text of the config file is what
        // differs.
        EXPECT_EQ(files_below(game_dir), (std::vector<std::string>{"config/quelt-cf.cfg", "mods/quelt-delta-1.0.0.jar",
                                                                   "mods/quelt-gamma-1.0.0.jar", "options.txt"}));
        EXPECT_EQ(test::read_text(game_dir / "config/quelt-cf.cfg"), source.override_text);
        EXPECT_EQ(main_class(launch(record)), forge.main_class) << source.name;
    }
}

// NeoForge's 1.20.1 builds carry the game version in their names, and packs pass them on so.
TEST_F(PackInstallers, APackAskingForNeoForgeOnTheOlderGameVersionGetsExactlyThatBuildOrAClearError) {
    const auto& neo = mirror_.loaders.neoforge_on_forge_artifact;
    // Writes a manifest that asks for `loader_id` and lists no mods, and returns a record pointing
    // at it. The loader is thus the one thing that can decide the result. The id is part of the
    // file name, so the two manifests do not overwrite each other.
    auto manifest_with = [&](const std::string& loader_id) {
        const auto file = dir_ / ("manifest-" + loader_id + ".json");
        json manifest = {{"manifestType", "minecraftModpack"}, {"manifestVersion", 1}, {"name", "Neo Pack"},
                         {"version", "1.0"}, {"author", "someone"}, {"files", json::array()}, {"overrides", "overrides"},
                         {"minecraft", {{"version", "1.20.1"}, {"modLoaders", {{{"id", loader_id}, {"primary", true}}}}}}};
        test::write_text(file, manifest.dump(2));
        return Version(loader_id, {{"name", loader_id}, {"version", "1.20.1"}, {"client", "curseforge"},
                                   {"options", {{"curseforge_source_path", file.string()},
                                                {"curseforge_source_type", "manifest"}}}});
    };
    // The id has the form neoforge-1.20.1-<build>. The game version has to be cut off again, since
    // `loader_version` is expected to be the bare build.
    Version record = manifest_with("neoforge-1.20.1-" + neo.loader_version);
    Launcher::get_loader("curseforge")->install(record);
    EXPECT_EQ(record.loader, neo.launch_id);
    EXPECT_EQ(record.loader_version, neo.loader_version);
    EXPECT_EQ(record.client, "NeoForge");
    EXPECT_EQ(main_class(launch(record)), neo.main_class);

    // Here the id has no game version in it, so "47.1.999" is the build itself. No such build is
    // published, and the install has to fail instead of settling for a near one.
    Version missing = manifest_with("neoforge-47.1.999");
    // Caught by hand and not with EXPECT_THROW, because the text matters: it has to name both the
    // build and the game version. ADD_FAILURE records the failure and goes on, so an install that
    // succeeds is reported too.
    try {
        Launcher::get_loader("curseforge")->install(missing);
        ADD_FAILURE() << "a pack pinned to a build that does not exist installed";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("NeoForge 47.1.999 is not available for Minecraft 1.20.1"),
                  std::string::npos) << error.what();
    }
    EXPECT_FALSE(Versions::instance().get(missing.version_id));
}

// The install dialog lists server packs by title: the record still keeps the pack's own id, or
// Home would offer the installed pack again and install it a second time.
TEST_F(PackInstallers, AQueltCraftPackChosenByItsTitleKeepsItsOwnId) {
    // `version` carries the pack's title here, where the other tests pass its id "quelt-test".
    Version record("By Title", {{"name", "By Title"}, {"version", "Quelt Test Pack"}, {"client", "queltcraft"}});
    Launcher::get_loader("queltcraft")->install(record);
    EXPECT_EQ(record.id, "quelt-test");
    // Read back from the stored versions as well, because a correct id in `record` alone would not
    // prove that it was saved.
    const auto saved = Versions::instance().get(record.version_id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "quelt-test");
    EXPECT_TRUE(stdfs::exists(games() / record.version_id / "mods" / "quelt-alpha-1.0.0.jar"));
}

TEST_F(PackInstallers, QueltCraftPackInstallsSynchronisesItsModsAndLaunches) {
    Version record("Quelt Test Pack", {{"name", "Quelt Test Pack"}, {"version", "quelt-test"}, {"client", "queltcraft"}});
    Launcher::get_loader("queltcraft")->install(record);
    const auto& fabric = mirror_.loaders.fabric_pinned;
    EXPECT_EQ(record.id, "quelt-test");
    EXPECT_EQ(record.client, "QueltCraft");
    EXPECT_EQ(record.loader, fabric.launch_id);
    // This flag is what makes the launch further down bring the mods in step before the game
    // starts.
    EXPECT_TRUE(record.force_update);
    EXPECT_EQ(record.options["jvmArguments"], (json{"-Xss2M", "-Dquelt.pack=test"}));
    const stdfs::path game_dir = games() / record.version_id;
    const stdfs::path mods = game_dir / "mods";
    EXPECT_EQ(files_below(game_dir),
              (std::vector<std::string>{"mods/quelt-alpha-1.0.0.jar", "mods/quelt-gamma-1.0.0.jar", "options.txt"}));

    // The user kept a disabled mod and a note, and the gamma jar went missing.
    stdfs::remove(mods / "quelt-gamma-1.0.0.jar");
    // Two files the pack does not list, and below them a folder. The sync is expected to delete
    // the files and leave the folder, so it clears loose files from `mods` and no directories.
    test::write_text(mods / "b.jar.disabled", "old");
    test::write_text(mods / "notes.txt", "mine");
    stdfs::create_directories(mods / "kept-folder");
    const std::string alpha_path = "/queltcraft/files/quelt-test/quelt-alpha-1.0.0.jar";
    const std::string gamma_path = "/queltcraft/files/quelt-test/quelt-gamma-1.0.0.jar";
    // The install has already fetched both jars, so the later checks compare with these counts and
    // not with fixed numbers.
    const size_t alpha_fetches = mirror_.server.request_count(alpha_path);
    const size_t gamma_fetches = mirror_.server.request_count(gamma_path);

    json game = launch(record);  // force_update: synchronised before the start
    EXPECT_EQ(main_class(game), fabric.main_class);
    // The pack's JVM arguments have to reach the game's command line, not just the record's
    // options; others may stand beside them, hence a search and not an equality.
    std::vector<std::string> jvm = game.value("jvmArguments", json::array());
    EXPECT_NE(std::find(jvm.begin(), jvm.end(), "-Dquelt.pack=test"), jvm.end());
    EXPECT_EQ(files_below(mods), (std::vector<std::string>{"quelt-alpha-1.0.0.jar", "quelt-gamma-1.0.0.jar"}));
    // Checked apart from the listing above, which does not show empty folders.
    EXPECT_TRUE(stdfs::is_directory(mods / "kept-folder"));
    EXPECT_EQ(mirror_.server.request_count(alpha_path), alpha_fetches) << "a jar of the right size is kept";
    // Exactly one more request: the missing jar was fetched once and not tried over and over.
    EXPECT_EQ(mirror_.server.request_count(gamma_path), gamma_fetches + 1);

    // A jar of another size is fetched again, whole.
    test::write_text(mods / "quelt-alpha-1.0.0.jar", "truncated");
    Launcher::get_loader("queltcraft")->sync_update(record);
    // Still counted from before the launch, which added no request for alpha, so the one extra is
    // this sync's.
    EXPECT_EQ(mirror_.server.request_count(alpha_path), alpha_fetches + 1);
    EXPECT_EQ(crypto::sha1_file_hex((mods / "quelt-alpha-1.0.0.jar").string()),
              mirror_.pack.mod_jars.at("quelt-alpha-1.0.0.jar").sha1);

    // The file list cannot be had (list cache expired, the server answers something that is not
    // a list, pack list still fresh): the mods folder stays exactly as it is.
    test::write_text(mods / "notes.txt", "mine");
    const auto before = files_below(mods);
    const auto now = std::chrono::steady_clock::now();
    // `now` is captured by value, so the clock stands still 61 seconds ahead however long the sync
    // takes. That is past the lifetime of the file list and within that of the pack list.
    QueltCraftAPI::set_clock_for_tests([now] { return now + std::chrono::seconds(61); });
    // A string where an array belongs: the request itself succeeds, and it is the content that
    // cannot be used.
    mirror_.pack.pack_files["quelt-test"] = "busy";
    Launcher::get_loader("queltcraft")->sync_update(record);
    EXPECT_EQ(files_below(mods), before);
    EXPECT_NE(hub_.log_text().find("API mods for version quelt-test could not be retrieved"), std::string::npos);
}

TEST_F(PackInstallers, QueltCraftSyncIsWholeOrRefusedAndAPackMissingAModDoesNotStart) {
    auto& pack = mirror_.pack;
    Version record("Quelt Test Pack", {{"name", "Quelt Test Pack"}, {"version", "quelt-test"}, {"client", "queltcraft"}});
    Launcher::get_loader("queltcraft")->install(record);
    const stdfs::path game_dir = games() / record.version_id;
    const stdfs::path mods = game_dir / "mods";
    // The saved record as the install left it, to show later that a refused start writes nothing
    // to it.
    const json stored_before = Versions::instance().get(record.version_id)->to_dict();

    // The pack drops gamma and gains beta, which the server cannot hand out.
    const auto& beta = pack.mod_jars.at("quelt-beta-1.0.0.jar");
    // Starts as a copy of alpha's entry, so that fields not set below keep valid values.
    json beta_record = pack.pack_files["quelt-test"][0];
    beta_record["name"] = "quelt-beta-1.0.0.jar";
    beta_record["download_url"] = pack.base_url + "/queltcraft/files/quelt-test/quelt-beta-1.0.0.jar";
    // The size is passed as a string, the form these file lists use.
    beta_record["size"] = std::to_string(beta.size);
    beta_record["sha1"] = beta.sha1;
    // Entry 0 is alpha and entry 2 is options.txt; gamma's place between them goes to beta. The
    // jar itself is not on the server yet, so its address cannot be fetched.
    pack.pack_files["quelt-test"] = json::array({pack.pack_files["quelt-test"][0], beta_record, pack.pack_files["quelt-test"][2]});
    // Without this the list cached during the install would be used and the change would go
    // unseen.
    QueltCraftAPI::reset_caches();
    // `launch` is not used here because it expects a successful start, so its clean-up of the old
    // record is done by hand.
    stdfs::remove(game_dir / "fakegame-record.json");
    const Result refused = start_version(record, hub_.app());
    EXPECT_FALSE(refused.status);
    // The player has to learn which mod is missing, so the refusal names the file.
    EXPECT_NE(refused.text.find("quelt-beta-1.0.0.jar"), std::string::npos) << refused.text;
    EXPECT_EQ(refused.text.find("syncing_files_complete"), std::string::npos) << refused.text;
    // Gamma is still here although the pack no longer lists it. Deleting comes after every
    // download has succeeded, so a failed sync leaves the old set of mods complete.
    EXPECT_EQ(files_below(mods), (std::vector<std::string>{"quelt-alpha-1.0.0.jar", "quelt-gamma-1.0.0.jar"}))
        << "nothing removed before every listed mod is in place";
    EXPECT_FALSE(stdfs::exists(game_dir / ".queltlauncher-sync"));
    EXPECT_EQ(Versions::instance().get(record.version_id)->to_dict(), stored_before);
    // A game started by mistake would write its record a moment later. Looking at once could miss
    // it, so it is given 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stdfs::exists(game_dir / "fakegame-record.json")) << "the game started without its mods";

    // Once the server has it, the pack is brought in step whole and starts.
    stdfs::copy_file(beta.file, pack.folder / "queltcraft/files/quelt-test/quelt-beta-1.0.0.jar");
    EXPECT_EQ(main_class(launch(record)), mirror_.loaders.fabric_pinned.main_class);
    // With every listed mod in place the sync may delete, and gamma goes now.
    EXPECT_EQ(files_below(mods), (std::vector<std::string>{"quelt-alpha-1.0.0.jar", "quelt-beta-1.0.0.jar"}));

    // A jar damaged in place keeps its size; the record's SHA-1 finds it and it is fetched again.
    const stdfs::path alpha = mods / "quelt-alpha-1.0.0.jar";
    const std::string alpha_path = "/queltcraft/files/quelt-test/quelt-alpha-1.0.0.jar";
    const size_t alpha_fetches = mirror_.server.request_count(alpha_path);
    // As many 'x' characters as the real jar has bytes: a comparison by size passes, and just the
    // digest can tell the two apart.
    test::write_text(alpha, std::string(pack.mod_jars.at("quelt-alpha-1.0.0.jar").size, 'x'));
    Launcher::get_loader("queltcraft")->sync_update(record);
    EXPECT_EQ(mirror_.server.request_count(alpha_path), alpha_fetches + 1);
    EXPECT_EQ(crypto::sha1_file_hex(alpha.string()), pack.mod_jars.at("quelt-alpha-1.0.0.jar").sha1);
}

TEST_F(PackInstallers, QueltCraftSyncNeverDeletesThroughALinkedModsFolder) {
    Version record("Linked Pack", {{"name", "Linked Pack"}, {"version", "quelt-test"}, {"client", "queltcraft"}});
    Launcher::get_loader("queltcraft")->install(record);
    const stdfs::path mods = games() / record.version_id / "mods";
    // The player shares one mods folder between versions through a link.
    const stdfs::path shared = dir_ / "my-shared-mods";
    // The witness for this test: a file the pack does not list, of the kind a sync deletes from an
    // ordinary mods folder.
    test::write_text(shared / "my-own-mod.jar", "mine");
    // The real folder has to go first, since a link cannot be created where something already
    // exists.
    stdfs::remove_all(mods);
    stdfs::create_directory_symlink(shared, mods);

    Launcher::get_loader("queltcraft")->sync_update(record);
    // The listing proves two things: the player's jar was not deleted, and none of the pack's jars
    // were written through the link either.
    EXPECT_EQ(files_below(shared), (std::vector<std::string>{"my-own-mod.jar"}));
    EXPECT_NE(hub_.log_text().find("leads outside the version's folder"), std::string::npos) << hub_.log_text();
}

TEST_F(PackInstallers, ModrinthPackMissingAFileFailsAndIsNotListed) {
    auto& pack = mirror_.pack;
    const auto& alpha = pack.mod_jars.at("quelt-alpha-1.0.0.jar");
    struct Case {
        std::string name;
        // Merge patch rules apply: null removes a key, objects are merged and arrays are replaced
        // whole. So {"hashes": {"sha1": null}} takes away the SHA-1 alone and leaves other hashes,
        // while a new "downloads" array replaces the old addresses.
        json change;  // merged into the index's first file entry (quelt-alpha)
        std::string message;
    };
    // Each case spoils one property of one file and leaves the rest of the index as it was, so the
    // expected message can be traced to that change. For "wrong-size" the index claims one byte
    // more than the jar has.
    const std::vector<Case> cases{
        {"gone", {{"downloads", {pack.base_url + "/mod-files/gone.jar"}}}, "answered with status 404"},
        {"wrong-sha1", {{"hashes", {{"sha1", std::string(40, 'a')}}}}, "SHA1 mismatch"},
        {"wrong-size", {{"fileSize", alpha.size + 1}}, "Size mismatch"},
        {"no-address", {{"downloads", json::array()}}, "mods/quelt-alpha-1.0.0.jar: no download address"},
        {"no-sha1", {{"hashes", {{"sha1", nullptr}}}}, "mods/quelt-alpha-1.0.0.jar (no sha1 hash)"},
        {"unsafe-path", {{"path", "../escape-alpha.jar"}}, "../escape-alpha.jar (unsafe path"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // A fresh copy for each round, or the changes would add up and a later case would fail for
        // an earlier one's reason.
        json index = pack.mrpack_index;
        index["files"][0].merge_patch(c.change);
        // Each case becomes a pack version of its own, QBAD0000 to QBAD0005, so no case can be
        // given another's index.
        const std::string version_id = "QBAD000" + std::to_string(i);
        mirror::add_modrinth_pack_version(pack, version_id, index);
        Version record(c.name, {{"id", pack.modrinth_pack_id},
                                {"name", c.name},
                                {"version", version_id},
                                {"client", "modrinth"}});
        try {
            Launcher::get_loader("modrinth")->install(record);
            ADD_FAILURE() << c.name << " installed";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        // A failed install must not be saved as a version, or a pack without all of its files
        // could be started.
        EXPECT_FALSE(Versions::instance().get(record.version_id)) << c.name;
        // Nothing is left for the next install under this name to inherit: no mods, overrides or archive.
        EXPECT_FALSE(stdfs::exists(games() / record.version_id)) << c.name;
        // The install session has to end on the failing path too, or the launcher would go on
        // believing that an install is running.
        EXPECT_FALSE(hub_.app().is_install_session()) << c.name;
    }
    // Looks into the file on disk as well, since the checks above go through `Versions` and not
    // through what was written.
    EXPECT_EQ(test::read_text(hub_.minecraft_dir() / "versions.json").find(pack.modrinth_pack_id), std::string::npos);
    EXPECT_EQ(escapes(dir_.path(), games()), std::vector<std::string>{});
}

TEST_F(PackInstallers, ModrinthInstallChecksPresentFilesByDigestAndAFailureTakesBackOnlyItsOwn) {
    auto& pack = mirror_.pack;
    const auto& alpha = pack.mod_jars.at("quelt-alpha-1.0.0.jar");
    // The folder is filled before the install and has the name the record below installs under, so
    // the installer meets files it did not put there.
    const stdfs::path game_dir = games() / "kept";
    // A folder of that name is there: a jar of the right size but damaged, and the player's file.
    test::write_text(game_dir / "mods/quelt-alpha-1.0.0.jar", std::string(alpha.size, 'x'));
    test::write_text(game_dir / "screenshots/mine.png", "mine");
    Version record("kept", {{"id", pack.modrinth_pack_id}, {"name", "Kept"}, {"version", pack.modrinth_pack_version_id},
                            {"client", "modrinth"}});
    Launcher::get_loader("modrinth")->install(record);
    // The damaged jar had the right size, so the matching SHA-1 shows that present files are
    // compared by digest and replaced when they differ.
    EXPECT_EQ(crypto::sha1_file_hex((game_dir / "mods/quelt-alpha-1.0.0.jar").string()), alpha.sha1);
    // Taken after the good install: the state that the failed one has to give back.
    const auto installed = files_below(game_dir);
    EXPECT_NE(std::find(installed.begin(), installed.end(), "screenshots/mine.png"), installed.end());

    json index = pack.mrpack_index;
    index["files"][1]["downloads"] = {pack.base_url + "/mod-files/gone.jar"};
    // The path is changed along with the address. Under its old path the jar from the first
    // install would be found present with the right digest, nothing would be fetched, and the
    // install would not fail.
    index["files"][1]["path"] = "mods/gone.jar";
    // The extra override is a file this version alone brings, so it shows whether the failed
    // install takes its own additions back.
    mirror::add_modrinth_pack_version(pack, "QGONE002", index, {{"overrides/config/from-failed.cfg", "x"}});
    // The same version id "kept" as before, so both installs share one folder.
    Version failing("kept", {{"id", pack.modrinth_pack_id}, {"name", "Kept"}, {"version", "QGONE002"}, {"client", "modrinth"}});
    EXPECT_THROW(Launcher::get_loader("modrinth")->install(failing), std::exception);
    // Equality with the earlier listing checks both directions: nothing added by the failed
    // install remains, and nothing older was removed by its clean-up.
    EXPECT_EQ(files_below(game_dir), installed) << "its override and archive are gone, the rest stays";
    EXPECT_EQ(test::read_text(game_dir / "screenshots/mine.png"), "mine");
}

TEST_F(PackInstallers, HostileModrinthOverridesWriteOnlyInsideTheFolder) {
    auto& pack = mirror_.pack;
    json index = pack.mrpack_index;
    // One mod is enough here and keeps the expected listing short.
    index["files"] = json::array({index["files"][0]});
    // The whole section is replaced, so the loader entry goes and just the game version remains.
    index["dependencies"] = {{"minecraft", pack.game_version}};
    // What follows the overrides prefix becomes the path in the game folder.
    // "overrides//escape-abs.txt" leaves "/escape-abs.txt", an absolute path, and
    // "overrides/C:/escape-drive.txt" leaves one with a drive letter. The last member is harmless
    // and shows that the others do not stop the install.
    mirror::add_modrinth_pack_version(pack, "QEVIL001", index,
                                      {{"overrides/../escape-override.txt", "x"},
                                       {"overrides//escape-abs.txt", "x"},
                                       {"overrides/C:/escape-drive.txt", "x"},
                                       {"client-overrides/../../escape-client.txt", "x"},
                                       {"overrides/good.txt", "good"}});

    Version record("evil", {{"id", pack.modrinth_pack_id}, {"name", "Evil"}, {"version", "QEVIL001"}, {"client", "modrinth"}});
    Launcher::get_loader("modrinth")->install(record);
    const stdfs::path game_dir = games() / "evil";
    // The bad members are skipped and the install succeeds, unlike an unsafe path in the index's
    // file list, which makes the whole install fail.
    EXPECT_EQ(files_below(game_dir), (std::vector<std::string>{"good.txt", "mods/quelt-alpha-1.0.0.jar"}));
    EXPECT_EQ(record.loader, pack.game_version) << "no loader: the plain game";
    EXPECT_EQ(record.client, "Minecraft");
    EXPECT_EQ(escapes(dir_.path(), game_dir), std::vector<std::string>{});
    // The log gives the member's full name in the archive, prefix included, so the entry can be
    // found in the pack.
    for (const char* member : {"overrides/../escape-override.txt", "client-overrides/../../escape-client.txt"})
        EXPECT_NE(hub_.log_text().find(std::string("Skipping unsafe override path: ") + member), std::string::npos)
            << member;
}

TEST_F(PackInstallers, BrokenCurseForgeManifestsFailClearlyAndSaveNothing) {
    const auto& pack = mirror_.pack;
    // The broken manifests are derived from the good one, so they differ from it in the part under
    // test.
    const json manifest = json::parse(test::read_text(pack.curseforge_manifest));
    json bad_ids = manifest;
    // A project id that is not a number, followed by a valid entry. The expected message counts
    // one failed file, so the valid entry is not blamed with it.
    bad_ids["files"] = json::array({{{"projectID", "abc"}, {"fileID", 410001}}, manifest["files"][0]});
    struct Case {
        std::string name, manifest_text, message;
    };
    // The last case has an empty message because the wording is left open there: searching for ""
    // finds it at position 0 in any text, so it asks for an exception and no more.
    const std::vector<Case> cases{
        {"not-object", "[1, 2]", "manifest.json has invalid format"},
        {"files-not-list", json({{"minecraft", manifest["minecraft"]}, {"files", "many"}}).dump(), "manifest.json has invalid 'files' section"},
        {"bad-ids", bad_ids.dump(), "Failed to download 1 files. Invalid manifest file entry: "},
        {"not-json", "{\"minecraft\": ", ""},
    };
    for (const auto& c : cases) {
        const stdfs::path file = dir_ / c.name / "manifest.json";
        test::write_text(file, c.manifest_text);
        // No source type is given, neither here nor for the zip further down, so the installer has
        // to manage with the path alone.
        Version record(c.name, {{"name", c.name}, {"client", "curseforge"}, {"options", {{"curseforge_source_path", file.string()}}}});
        try {
            Launcher::get_loader("curseforge")->install(record);
            ADD_FAILURE() << c.name;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(Versions::instance().get(record.version_id)) << c.name;
        EXPECT_FALSE(hub_.app().is_install_session()) << c.name;
    }

    // An export whose overrides try to leave, and whose metadata names a file up the tree.
    const stdfs::path zip = dir_ / "evil.zip";
    json evil = manifest;
    evil["files"] = json::array({{{"projectID", 320001}, {"fileID", 420001}}});
    mirror::write_zip(zip, {{"manifest.json", evil.dump()},
                    {"overrides/../escape-override.txt", "x"},
                    {"overrides//escape-abs.txt", "x"},
                    {"overrides/C:/escape-drive.txt", "x"},
                    {"overrides/config/good.cfg", "good"}});
    auto& world = mirror_.pack;
    // The file name comes from the service's answer and not from the manifest, so it is a second
    // way for a path to point up the tree.
    world.curseforge_files["320001/420001"] = {{"data", {{"fileName", "../../escape-meta.jar"}, {"fileLength", 3}}}};
    world.curseforge_downloads["320001/420001"] = world.mod_jars.at("quelt-alpha-1.0.0.jar");
    // Replaces the placeholder 3 with the real size of the jar handed out, so that the length
    // announced and the length served agree.
    world.curseforge_files["320001/420001"]["data"]["fileLength"] = world.mod_jars.at("quelt-alpha-1.0.0.jar").size;
    Version record("evil-cf", {{"name", "Evil CF"}, {"client", "curseforge"}, {"options", {{"curseforge_source_path", zip.string()}}}});
    Launcher::get_loader("curseforge")->install(record);
    // The two kinds of bad path are treated differently. Bad overrides are dropped, while the name
    // from the metadata is cut to its last part, so "../../escape-meta.jar" lands as
    // mods/escape-meta.jar.
    EXPECT_EQ(files_below(games() / record.version_id), (std::vector<std::string>{"config/good.cfg", "mods/escape-meta.jar"}));
    EXPECT_EQ(escapes(dir_.path(), games() / record.version_id), std::vector<std::string>{});
}

TEST_F(PackInstallers, QueltCraftPackMissingAFileFailsAndIsNotListed) {
    auto& pack = mirror_.pack;
    const json good = pack.pack_files["quelt-test"][2];  // options.txt at "/"
    const json alpha = pack.pack_files["quelt-test"][0];
    // Takes the entry by value, so `good` and `alpha` stay intact for the other cases. The change
    // is a merge patch, in which null removes a key.
    auto with = [](json record, const json& change) {
        record.merge_patch(change);
        return record;
    };
    const std::string files_url = pack.base_url + "/queltcraft/files/";
    // Served under a .zip name without being an archive, for the case that downloads well and then
    // cannot be opened.
    test::write_text(pack.folder / "queltcraft/files/junk/data.zip", "not a zip");
    struct Case {
        json files;
        std::string message;
    };
    // Each list has exactly one bad entry, which is why the message is expected to count 1 even
    // where a good file stands beside it. The last case removes "sha1" and "size": with them the
    // junk file would be turned down by those checks and never reach the unpacking step.
    const std::vector<Case> cases{
        {{good, with(alpha, {{"name", "gone.jar"}, {"download_url", files_url + "quelt-test/gone.jar"}})},
         "gone.jar: Network error: "},
        {{good, with(alpha, {{"sha1", std::string(40, '0')}})}, "quelt-alpha-1.0.0.jar: SHA1 mismatch"},
        {{good, with(alpha, {{"size", "5"}})}, "quelt-alpha-1.0.0.jar: Size mismatch"},
        {{good, with(good, {{"name", "../escape-name.txt"}})}, "../escape-name.txt: leads outside the game directory"},
        {{good, with(good, {{"path", "/../../"}, {"name", "escape-path.txt"}})}, "escape-path.txt: leads outside"},
        {{with(good, {{"name", "data.zip"}, {"download_url", files_url + "quelt-test/data.zip"}})},
         "data.zip: Network error: "},
        {{with(good, {{"name", "data.zip"},
                      {"download_url", files_url + "junk/data.zip"},
                      {"sha1", nullptr},
                      {"size", nullptr}})},
         "data.zip: Cannot open archive"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string id = "broken-" + std::to_string(i);
        // The pack has to be in the pack list as well as in the file lists to be found. Its loader
        // is "minecraft", so these installs do not involve a mod loader.
        pack.pack_list.push_back({{"name", id}, {"client", {{"version", pack.game_version}, {"loader", "minecraft"}}}});
        pack.pack_files[id] = cases[i].files;
        Version record(id, {{"name", id}, {"version", id}, {"client", "queltcraft"}});
        // Each round adds a pack, and a list cached in the round before would not contain it.
        QueltCraftAPI::reset_caches();
        try {
            Launcher::get_loader("queltcraft")->install(record);
            ADD_FAILURE() << id << " installed";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            // Zero means that the text begins with this sentence; the reason for the single file
            // follows it and is checked next.
            EXPECT_EQ(message.rfind("Failed to download 1 files. ", 0), 0u) << id << ": " << message;
            EXPECT_NE(message.find(cases[i].message), std::string::npos) << id << ": " << message;
        }
        EXPECT_FALSE(Versions::instance().get(record.version_id)) << id;
    }
    EXPECT_EQ(escapes(dir_.path(), games()), std::vector<std::string>{});
}

TEST_F(PackInstallers, QueltCraftServerTroubleFailsTheInstall) {
    auto& pack = mirror_.pack;
    // The server answers with something that is not JSON.
    test::write_text(pack.folder / "notjson" / "api" / "mods", "<html>busy</html>");
    // A copy of the current endpoints with one address changed. The mirror's destructor restores
    // the endpoints saved at the start, so the test does not have to undo this.
    Endpoints broken = endpoints();
    broken.pack_server = pack.base_url + "/notjson/";
    set_endpoints(broken);
    // Both caches are emptied after the switch, so that neither an earlier answer nor a loader
    // kept from before stands between the install and the broken address.
    QueltCraftAPI::reset_caches();
    Launcher::reset_cache();
    Version other("Other", {{"name", "Other"}, {"version", "quelt-test"}, {"client", "queltcraft"}});
    try {
        Launcher::get_loader("queltcraft")->install(other);
        ADD_FAILURE() << "installed from a broken answer";
    } catch (const std::runtime_error& e) {
        // An unreadable pack list ends in the same message as an unknown version, and the parser's
        // own error does not come through. An exception of a type not derived from runtime_error
        // would escape this handler and fail the test.
        EXPECT_EQ(std::string(e.what()), "No version data found for the specified version: quelt-test");
    }
    EXPECT_FALSE(Versions::instance().get(other.version_id));
}

}  // namespace
}  // namespace quelt
