/*
 * Drives mod search, install planning, installing, updating and backup restore against a local
 * Modrinth mirror. The usual path is that jars are put into a temporary mods folder, scan_mods
 * turns them into entries, and those entries feed plan_mod_install or find_mod_updates, whose
 * result goes on to install_planned_mods or update_mods. Entries are a snapshot, so the folder has
 * to be scanned again after files change. The fixture redirects the process-wide endpoints while
 * it lives, and tests change its world object to shape what the mirror answers.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_install.h"
#include "engine/mods/mod_updates.h"
#include "engine/services/modrinth_api.h"
#include "engine/views/modrinth_hits.h"
#include "loopback_server.h"
#include "mod_mirror.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using mirror::ModWorldIds;

// Member order matters: mirror and mods are initialised from dir, so dir has to be declared first.
// Destruction runs the other way, which stops the server and puts the endpoints back before dir
// goes.
class ModrinthMods : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ModMirror mirror{dir / "world"};
    // Only a path at this point. put_jar creates the folder, so tests that don't call it begin
    // without one.
    stdfs::path mods = dir / "game" / "mods";
    const ModTarget fabric{"1.20.1", "fabric"};

    // Copies a jar from the mirror's world under a name the test chooses, so a mod's file name can
    // differ from its published one. Both an unknown served_name and a target that already exists
    // throw.
    void put_jar(const std::string& served_name, const std::string& as) {
        stdfs::create_directories(mods);
        stdfs::copy_file(mirror.world.mod_jars.at(served_name).file, mods / as);
    }
    std::string sha1_of(const stdfs::path& file) { return crypto::sha1_file_hex(file.string()); }
};

TEST_F(ModrinthMods, SearchFollowsFacetsAndPages) {
    const auto facets = ModrinthAPI::mod_facets(std::string("fabric"), std::string("1.20.1"));
    EXPECT_EQ(facets, R"([["project_type:mod"],["categories:fabric"],["versions:1.20.1"]])");
    std::set<std::string> seen;
    int pages = 0;
    // Pages counts full pages only, because the break skips the increment. Offsets 0 and 20 return
    // 20 hits each, offset 40 returns fewer and ends the loop with pages at 2. The set insert
    // fails if a mod turns up on two pages.
    for (int offset = 0;; offset += 20, ++pages) {
        const auto hits = read_hits(ModrinthAPI::search_mods("", facets, offset, 20));
        for (const auto& hit : hits) EXPECT_TRUE(seen.insert(hit.project_id).second) << hit.project_id;
        if (hits.size() < 20) break;
    }
    EXPECT_EQ(pages, 2);
    EXPECT_FALSE(seen.count(ModWorldIds::FORGE_ONLY));
    EXPECT_FALSE(seen.count("QOLDMOD1"));
    EXPECT_TRUE(seen.count(ModWorldIds::ADDON));
    // Without a game version the facets carry no versions entry, so the loader alone narrows this
    // search.
    const auto forge = read_hits(ModrinthAPI::search_mods("", ModrinthAPI::mod_facets(std::string("forge"), std::nullopt)));
    ASSERT_EQ(forge.size(), 1u);
    EXPECT_EQ(forge[0].title, "Quelt Forge Tweaks");
    EXPECT_EQ(ModrinthAPI::mod_facets(std::nullopt, std::string("1.20.1")), R"([["project_type:mod"],["versions:1.20.1"]])");
}

TEST_F(ModrinthMods, InstallBringsRequiredDependenciesOnceEachChecked) {
    // The empty entry list means nothing is installed yet. The plan holds the requested mod first,
    // then the library, then the core, while added_titles leaves out the mod the user asked for.
    const auto plan = plan_mod_install(ModWorldIds::ADDON, "Quelt Addon", fabric, {}, mods);
    ASSERT_EQ(plan.mods.size(), 3u);
    EXPECT_EQ(plan.added_titles(), (std::vector<std::string>{"Quelt Library", "Quelt Core"}));
    // The pinned version of the core is taken, not its newest.
    EXPECT_EQ(plan.mods[2].file.filename, "quelt-core-2.0.0.jar");
    EXPECT_EQ(plan.mods[1].file.filename, "quelt-library-2.0.0.jar");
    const auto written = install_planned_mods(plan, mods);
    ASSERT_EQ(written.size(), 3u);
    // Hashes what actually lies on disk, so a wrong or cut-off write would show even though the
    // plan itself was right.
    for (const auto& mod : plan.mods) EXPECT_EQ(sha1_of(mods / mod.file.filename), *mod.file.sha1);
    EXPECT_EQ(scan_mods(mods).size(), 3u);
}

TEST_F(ModrinthMods, PresentDependenciesAreNotFetchedAgain) {
    // The library is an older version under a file name the mirror doesn't use. It still satisfies
    // the requirement, so it is reported in present and only the core is added.
    put_jar("quelt-library-1.0.0.jar", "my-library.jar");
    const auto plan = plan_mod_install(ModWorldIds::ADDON, "Quelt Addon", fabric, scan_mods(mods), mods);
    EXPECT_EQ(plan.added_titles(), (std::vector<std::string>{"Quelt Core"}));
    EXPECT_EQ(plan.present, (std::vector<std::string>{"Quelt Library"}));
}

TEST_F(ModrinthMods, NothingFitsOrTheFileIsWrongAndNothingIsWritten) {
    try {
        plan_mod_install(ModWorldIds::FORGE_ONLY, "Quelt Forge Tweaks", fabric, {}, mods);
        FAIL() << "a Forge mod was planned for Fabric";
    } catch (const ModInstallError& error) {
        EXPECT_EQ(error.kind(), ModInstallError::Kind::NoCompatibleVersion);
    }
    // Planning succeeds here because the published data looks normal; the mismatch shows only once
    // the file is downloaded. The scan afterwards proves that the failed install leaves no mod
    // behind.
    auto plan = plan_mod_install("QTAMPER1", "Quelt Tampered", fabric, {}, mods);
    EXPECT_THROW(install_planned_mods(plan, mods), ModInstallError);
    EXPECT_TRUE(scan_mods(mods).empty());
    // A name from the answer never leads out of the mods folder.
    plan = plan_mod_install(ModWorldIds::LIBRARY, "Quelt Library", fabric, {}, mods);
    // The name is altered in the version JSON, and picking the file again must reduce it to its
    // last component.
    plan.mods[0].version["files"][0]["filename"] = "../../escape.jar";
    EXPECT_EQ(pick_version_file(plan.mods[0].version)->filename, "escape.jar");
}

TEST_F(ModrinthMods, RequirementsWithoutEndAreRefusedWithinBoundedRequests) {
    auto& world = mirror.world;
    // A copy, not a reference: the loop below appends to the same version list, which could move
    // its elements.
    const json library_version = world.modrinth_versions[ModWorldIds::LIBRARY][0];
    // A requirement names either a project, with a null version, or a pinned version, with a null
    // project.
    auto required = [](const json& project, const json& version) {
        return json{{"version_id", version}, {"project_id", project}, {"file_name", nullptr}, {"dependency_type", "required"}};
    };
    // Registers a project with a single version cloned from the library's, so that it fits the
    // fabric target. The mirror's routes were bound to this world object, so additions show up in
    // its answers.
    auto add = [&](const std::string& id, const json& dependencies) {
        json version = library_version;
        version["id"] = id + "V";
        version["project_id"] = id;
        version["dependencies"] = dependencies;
        json project = world.modrinth_projects[ModWorldIds::LIBRARY];
        project["id"] = id;
        project["slug"] = id;
        project["title"] = id;
        world.modrinth_versions[id] = json::array({version});
        world.modrinth_projects[id] = project;
    };
    // A chain deeper than any real mod's, a circle, and one mod naming 400 pinned versions.
    for (int i = 0; i < 12; ++i) add("QCHAIN" + std::to_string(i), json::array({required("QCHAIN" + std::to_string(i + 1), nullptr)}));
    // Ends the chain properly, so QCHAIN0 is refused for its depth of 12 and not for a missing
    // project.
    add("QCHAIN12", json::array());
    add("QLOOPA", json::array({required("QLOOPB", nullptr)}));
    add("QLOOPB", json::array({required("QLOOPA", nullptr)}));
    json many = json::array();
    // The clones keep the library's project id and differ only in version id, so each one has to
    // be looked up by itself.
    for (int i = 0; i < 400; ++i) {
        json pinned = library_version;
        pinned["id"] = "QMANYV" + std::to_string(i);
        world.modrinth_versions[ModWorldIds::LIBRARY].push_back(pinned);
        many.push_back(required(nullptr, pinned["id"]));
    }
    add("QMANY", many);

    for (const auto& [id, message] : {std::pair<std::string, std::string>{"QCHAIN0", "nest deeper than 8 levels"},
                                      {"QMANY", "more than 150 look-ups at Modrinth"}}) {
        try {
            plan_mod_install(id, id, fabric, {}, mods);
            ADD_FAILURE() << id << " was planned";
        } catch (const ModInstallError& error) {
            EXPECT_EQ(error.kind(), ModInstallError::Kind::Failed);
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
    // The last pinned version was not requested, so planning stopped at the limit and did not
    // fetch the whole list before refusing.
    EXPECT_EQ(mirror.server.request_count("/v2/version/QMANYV399"), 0u);
    // A circle is no error: QLOOPA brings QLOOPB, whose requirement is already in the plan, which
    // leaves two mods.
    EXPECT_EQ(plan_mod_install("QLOOPA", "QLOOPA", fabric, {}, mods).mods.size(), 2u);
}

TEST_F(ModrinthMods, UpdateAllReplacesEachModOnlyWithACheckedFileAndTheBackupLeadsBack) {
    put_jar("quelt_updatable-1.0.0.jar", "updatable.jar");
    put_jar("quelt_tampered-1.0.0.jar", "tampered.jar");
    // A mod whose own id is its Modrinth slug.
    test::write_text(mods / "library.jar", mirror::fabric_mod_jar(mirror.world, "quelt-library", "Quelt Library", "1.0.0"));
    put_jar("quelt-core-2.0.0.jar", "core.jar.disabled");  // a disabled mod is not updated
    auto entries = scan_mods(mods);
    const auto updates = find_mod_updates(entries, "1.20.1", "fabric");
    // Updatable, tampered and library. The core has a newer version too, so being disabled is what
    // keeps it out.
    ASSERT_EQ(updates.size(), 3u);
    // Read before update_mods runs, since these files are about to be replaced.
    const std::string old_updatable = test::read_text(mods / "updatable.jar");
    const std::string old_tampered = test::read_text(mods / "tampered.jar");
    std::vector<size_t> heard;
    // The callback hears about the failed mod as well, so done still reaches total.
    const auto results = update_mods(mods, entries, updates, [&](const ModUpdateResult&, size_t done, size_t total) {
        EXPECT_EQ(total, 3u);
        heard.push_back(done);
    });
    EXPECT_EQ(heard, (std::vector<size_t>{1, 2, 3}));
    ASSERT_EQ(results.size(), 3u);
    for (const auto& result : results) {
        SCOPED_TRACE(result.entry.filename);
        if (result.entry.filename == "tampered.jar") {
            // The published digest does not match: the mod stays whole under its name.
            EXPECT_TRUE(result.error);
            EXPECT_EQ(result.now, mods / "tampered.jar");
            EXPECT_EQ(test::read_text(mods / "tampered.jar"), old_tampered);
            EXPECT_FALSE(stdfs::exists(mods / "quelt_tampered-1.1.0.jar"));
        } else {
            // The message after << is evaluated only when the check fails, which is when error
            // holds a value.
            EXPECT_FALSE(result.error) << *result.error;
            EXPECT_EQ(result.now.parent_path(), mods);
            EXPECT_FALSE(stdfs::exists(result.entry.path));
        }
    }
    // Each updated mod now lies under its new version's file name, with the old file as its backup.
    EXPECT_EQ(sha1_of(mods / "quelt_updatable-1.1.0.jar"), mirror.world.mod_jars.at("quelt_updatable-1.1.0.jar").sha1);
    EXPECT_EQ(sha1_of(mods / "quelt-library-2.0.0.jar"), mirror.world.mod_jars.at("quelt-library-2.0.0.jar").sha1);
    // The backup is looked up by the new file name, not by the name the old file had.
    EXPECT_EQ(test::read_text(backup_file(mods, "quelt_updatable-1.1.0.jar")), old_updatable);
    // The earlier entries still point at the replaced files, so the folder is scanned again.
    entries = scan_mods(mods);
    EXPECT_EQ(find_mod_updates(entries, "1.20.1", "fabric").size(), 1u);  // only the tampered one remains
    // With no loader given nothing is offered, not even the tampered mod's update.
    EXPECT_TRUE(find_mod_updates(entries, "1.20.1", "").empty());

    // Restoring brings the old file back under the name it had, and its backup with it.
    const auto updated = *std::find_if(entries.begin(), entries.end(), [](const ModEntry& e) { return e.filename == "quelt_updatable-1.1.0.jar"; });
    // The file returns as updatable.jar although its backup was filed under the new name, so the
    // old name has to survive the update. Afterwards a backup exists under updatable.jar and none
    // under the 1.1.0 name.
    restore_backup(mods, updated);
    EXPECT_EQ(test::read_text(mods / "updatable.jar"), old_updatable);
    EXPECT_FALSE(stdfs::exists(mods / "quelt_updatable-1.1.0.jar"));
    EXPECT_TRUE(has_backup(mods, "updatable.jar"));
    EXPECT_FALSE(has_backup(mods, "quelt_updatable-1.1.0.jar"));
}

TEST_F(ModrinthMods, AnUnreachableServiceEndsTheUpdateCheckAfterOneModsRetries) {
    put_jar("quelt_updatable-1.0.0.jar", "updatable.jar");
    put_jar("quelt_tampered-1.0.0.jar", "tampered.jar");
    put_jar("quelt-library-2.0.0.jar", "library.jar");
    const auto entries = scan_mods(mods);
    mirror::LoopbackServer busy;
    busy.get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    busy.start();
    // These are the mirror's endpoints, not the defaults. They go back before the fixture's
    // destructor restores the ones from before the test.
    const Endpoints saved = endpoints();
    Endpoints pointed = saved;
    pointed.modrinth_api = busy.base_url();
    set_endpoints(pointed);
    EXPECT_TRUE(find_mod_updates(entries, "1.20.1", "fabric").empty());
    set_endpoints(saved);
    // Three tries for each of the three mods would have made nine requests.
    EXPECT_EQ(busy.total_requests(), 3u) << "the first mod's three tries, none for the others";
}

TEST_F(ModrinthMods, TheSameFileUnderAnotherVersionTextIsNoUpdate) {
    put_jar("quelt_updatable-1.1.0.jar", "updatable.jar");
    auto entries = scan_mods(mods);
    // Changes only the scanned entry; the jar is still the newest build. Comparing version texts
    // alone would offer an update, so the file itself has to settle it.
    entries[0].meta.version = "mc1.20.1-1.1.0";
    EXPECT_TRUE(find_mod_updates(entries, "1.20.1", "fabric").empty());
}

}  // namespace
}  // namespace quelt
