/*
 * Builds a small world of modpacks in a temporary folder, serves it from a local server and reads
 * it with the real Modrinth, CurseForge and pack server code. The fixture points the process-wide
 * endpoints at that server for each test and puts the old ones back afterwards. Each test follows
 * one source from its listing to the downloaded bytes and compares their digests with what the
 * source announced.
 */
#include "pack_world.h"

#include <gtest/gtest.h>

#include "engine/services/modrinth_api.h"
#include "engine/services/queltcraft_api.h"
#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "base/http/download_batch.h"
#include "base/http/http_client.h"
#include "engine/packs/archive_member.h"
#include "engine/packs/curseforge_manifest.h"
#include "engine/packs/mrpack_index.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

// The probe server is destroyed on return, which gives up its port so that SetUp can start the
// real server on it.
int free_port() {
    test::FixtureServer probe;
    probe.start();
    return probe.port();
}

// The mirror's modpack sources must agree with themselves and with the clients, or the
// installers' end-to-end tests would end up testing the mirror.
class PackWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Routes go in before the server starts, and the world needs its address first.
        const int port = free_port();
        world_ = mirror::build_pack_world(served_.path(), "http://127.0.0.1:" + std::to_string(port));
        mirror::add_pack_routes(server_, world_);
        server_.serve_directory("/", served_.path());
        server_.start(port);
        // Endpoints are shared by the whole process, so the old set is kept before the overrides
        // go over a copy of it.
        saved_ = endpoints();
        Endpoints changed = saved_;
        changed.apply(world_.endpoint_overrides);
        set_endpoints(changed);
        // Answers cached under the previous endpoints would otherwise be taken for this world's.
        // TearDown resets again for the same reason in the other direction.
        QueltCraftAPI::reset_caches();
    }
    void TearDown() override {
        set_endpoints(saved_);
        QueltCraftAPI::reset_caches();
    }

    // Members are destroyed in reverse order, so server_ goes before the folder it serves from.
    // game_ starts empty for each test and receives the downloads.
    test::TempDir served_;
    test::TempDir game_;
    test::FixtureServer server_;
    mirror::PackWorld world_;
    Endpoints saved_;
};

TEST_F(PackWorldTest, ModrinthPackResolvesToVerifiedFiles) {
    const json hits = ModrinthAPI::search_modpacks("quelt")["hits"];
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["slug"], world_.modrinth_pack_slug);
    EXPECT_EQ(ModrinthAPI::search_mods("", R"([["project_type:mod"]])")["hits"].size(), 2u);
    EXPECT_EQ(ModrinthAPI::get_modpack(hits[0]["slug"])["id"], world_.modrinth_pack_id);
    EXPECT_EQ(ModrinthAPI::get_mod_versions("QMODALPH", {world_.game_version}, {"fabric"}).size(), 1u);
    // A game version without a match gives an empty list, while the unknown pack below is an
    // error.
    EXPECT_TRUE(ModrinthAPI::get_mod_versions("QMODALPH", {"1.7.10"}).empty());
    EXPECT_THROW(ModrinthAPI::get_modpack("nothing"), ModrinthError);

    const json latest = ModrinthAPI::get_latest_version(world_.modrinth_pack_id);
    EXPECT_EQ(latest["id"], world_.modrinth_pack_version_id);
    EXPECT_EQ(ModrinthAPI::get_version(world_.modrinth_pack_id, latest["id"])["files"], latest["files"]);
    const auto archive = ModrinthAPI::download_mrpack(latest, game_ / "pack.mrpack");
    // Hashes the file on disk, so the version record and the served archive must describe the same
    // bytes.
    EXPECT_EQ(crypto::sha1_file_hex(archive.string()), latest["files"][0]["hashes"]["sha1"]);

    const auto index = packs::read_mrpack_index(archive);
    EXPECT_EQ(index.minecraft, world_.game_version);
    EXPECT_EQ(index.loader_id, "fabric-loader");
    EXPECT_EQ(index.loader_version, world_.fabric_loader_version);
    std::vector<http::DownloadItem> items;
    // Size and sha1 come from the index inside the archive, so download_all checks each served
    // file against what the pack itself claims.
    for (const auto& file : index.files)
        items.push_back({.url = file.downloads[0], .destination = game_ / file.path, .expected_size = file.file_size,
                         .expected_sha1 = file.sha1()});
    const auto summary = http::download_all(items);
    // The game folder has none of these files yet, so each path of the pack must count as
    // downloaded, not as already present.
    EXPECT_EQ(summary.downloaded, world_.mrpack_file_paths.size());
    EXPECT_TRUE(summary.ok());

    const auto names = packs::archive_member_names(archive);
    for (const auto& target : world_.mrpack_override_targets)
        EXPECT_NE(std::find(names.begin(), names.end(), "overrides/" + target), names.end()) << target;
}

TEST_F(PackWorldTest, CurseForgeExportsResolveThroughTheFileApi) {
    // The same expectations hold for both forms of the export, the zip and the bare manifest file.
    for (const auto& source : {world_.curseforge_zip, world_.curseforge_manifest}) {
        const auto manifest = packs::load_manifest(source).manifest;
        EXPECT_EQ(packs::choose_mod_loader(manifest).loader_key, "fabric");
        EXPECT_EQ(packs::choose_mod_loader(manifest).requested_version, world_.fabric_loader_version);
        const auto files = packs::list_manifest_files(manifest);
        // The manifest yields two files to fetch and one skipped entry. The ASSERT ends the test
        // on a wrong count, since the loop below would pass on an empty list.
        ASSERT_EQ(files.files.size(), 2u);
        EXPECT_EQ(files.skipped, 1u);
        for (const auto& file : files.files) {
            const std::string base = endpoints().curseforge_site + "/api/v1/mods/" + std::to_string(file.project_id) +
                                     "/files/" + std::to_string(file.file_id);
            const json data = http::get(base).json_body()["data"];
            const auto body = http::get(base + "/download").body;
            EXPECT_EQ(body.size(), data["fileLength"].get<size_t>());
            // The first listed hash must be the sha1 of the body that the download address
            // returns.
            EXPECT_EQ(crypto::to_hex(crypto::sha1(body)), data["hashes"][0]["value"]);
        }
    }
    // A bare manifest carries no files of its own, so its overrides folder must lie beside it.
    EXPECT_TRUE(std::filesystem::is_directory(world_.curseforge_manifest.parent_path() / "overrides"));
}

TEST_F(PackWorldTest, PackServerHandsOutItsFilesAgainstTheirRecords) {
    QueltCraftAPI api;
    EXPECT_EQ(api.get_versions(), (std::vector<std::string>{"Quelt Test Pack", "Quelt Zip Pack"}));
    EXPECT_EQ(api.get_versions("quelt-test")["client"]["loader"], "fabric");

    const auto files = api.get_version_files("quelt-test");
    ASSERT_TRUE(files);
    for (const auto& record : *files) {
        ASSERT_TRUE(api.download_file(game_.path(), record)) << record.dump();
        // A record with path "/" lands in the game folder itself, and the others are expected
        // under mods/: the name "a.jar" is then looked for at "mods/a.jar".
        const std::string folder = record["path"] == "/" ? "" : "mods/";
        EXPECT_EQ(crypto::sha1_file_hex((game_ / (folder + record["name"].get<std::string>())).string()), record["sha1"]);
    }
    // The pack's title and its short name must lead to the same records.
    EXPECT_EQ(api.get_version_files("Quelt Test Pack"), files);
    EXPECT_FALSE(api.get_version_files("no such pack"));  // the server answers null

    const auto zip_files = api.get_version_files("quelt-zip");
    ASSERT_TRUE(zip_files);
    api.download_and_extract_zip(game_.path(), zip_files->at(0));
    EXPECT_TRUE(std::filesystem::exists(game_ / "mods/quelt-beta-1.0.0.jar"));
    EXPECT_TRUE(std::filesystem::exists(game_ / "config/quelt-zip.cfg"));
    // The archive must not stay in the game folder once its content is unpacked there.
    EXPECT_FALSE(std::filesystem::exists(game_ / "data.zip"));

    // Without its record the server refuses the file.
    EXPECT_THROW(http::post_form((*files)[0]["download_url"], {{"name", "other.jar"}}), http::HttpError);
}

}  // namespace
}  // namespace quelt
