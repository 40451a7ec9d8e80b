/*
 * Installs a small game world once from a loopback mirror, then gives each fixture test its own
 * copy to damage and checks what IntegrityChecker says about it. The suite setup points the global
 * endpoints at the mirror, installs a plain version with its runtime and adds a loader version on
 * top. SetUp copies that result and empties the checker's static cache, so damage stays within one
 * test. Repair downloads again, so the mirror has to run until the suite ends.
 */
#include "engine/install/integrity_checker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "game_world.h"
#include "gamelib/gamelib.h"
#include "gamelib/maven.h"
#include "loopback_server.h"
#include "base/log/logger.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

const std::string FABRIC = "fabric-loader-0.14.21-1.20.1";

// One mirror world and one installed game directory for the whole suite; every test damages
// its own copy of that directory.
class IntegrityCheckerTest : public ::testing::Test {
protected:
    // The server is started before the world is built because the world takes its base URL, and
    // the endpoints are redirected before the two gamelib installs so that they fetch from the
    // mirror. The loader version comes last and is written from a fixture, not downloaded.
    static void SetUpTestSuite() {
        shared_ = std::make_unique<Shared>();
        auto& s = *shared_;
        stdfs::create_directories(s.dir / "world");
        s.server.serve_directory("/", s.dir / "world");
        s.server.start();
        mirror::GameWorldOptions options;
        options.asset_count = 5;
        options.plain_library_count = 6;
        s.world = mirror::build_game_world(s.dir / "world", s.server.base_url(), options);
        // Kept from before the override; TearDownTestSuite puts these back for the other suites in
        // the process.
        s.saved = endpoints();
        Endpoints pointed = s.saved;
        pointed.apply(s.world.endpoint_overrides);
        set_endpoints(pointed);

        const auto mc = (s.dir / "installed").string();
        gamelib::install_minecraft_version(s.world.version_id, mc);
        gamelib::install_jvm_runtime(s.world.runtime_component, mc);
        install_fabric_launch_version(s.dir / "installed");
    }
    // The endpoints go back first, since the saved copy lives in the Shared object that the reset
    // destroys.
    static void TearDownTestSuite() {
        set_endpoints(shared_->saved);
        shared_.reset();
    }

    // What the loader installer leaves behind: the real launch version JSON, a jar and the
    // maven-only libraries it names.
    static void install_fabric_launch_version(const stdfs::path& mc) {
        const auto text = fs::read_file(stdfs::path(QUELT_TEST_FIXTURES) / "integrity" / (FABRIC + ".json"));
        ASSERT_TRUE(text);
        fs::write_file_atomic(mc / "versions" / FABRIC / (FABRIC + ".json"), *text);
        // Neither this jar nor the library files below hold real archives; the intact loader case
        // still expects both components to pass.
        fs::write_file_atomic(mc / "versions" / FABRIC / (FABRIC + ".jar"), "PK\x05\x06 placeholder");
        const json manifest = json::parse(*text);
        for (const auto& library : manifest["libraries"])
            fs::write_file_atomic(mc / "libraries" / gamelib::MavenName::parse(library["name"])->path(), "jar");
    }

    // The copy has no overwrite option and fails on files that already exist, so mc_ must be
    // absent; a test that calls this again removes it first. The cache is static and a second call
    // reuses the same path, so without the drop an older list could answer.
    void SetUp() override {
        stdfs::copy(shared_->dir / "installed", mc_,
                    stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
        IntegrityChecker::drop_installed_cache();
    }

    const mirror::GameWorld& world() const { return shared_->world; }
    stdfs::path version_file(const std::string& id, const std::string& suffix) const {
        return mc_ / "versions" / id / (id + suffix);
    }
    stdfs::path runtime_home() const { return mc_ / "runtime" / world().runtime_component; }

    // Members are destroyed in reverse order, so the server is gone before the directory it
    // serves.
    struct Shared {
        test::TempDir dir;
        mirror::LoopbackServer server;
        mirror::GameWorld world;
        Endpoints saved;
    };
    static std::unique_ptr<Shared> shared_;
    // Must stay declared before mc_, whose initializer builds its path from it.
    test::TempDir temp_;
    stdfs::path mc_ = temp_ / "minecraft";
};

std::unique_ptr<IntegrityCheckerTest::Shared> IntegrityCheckerTest::shared_;

const std::string LIBRARY = "libraries/org/quelt/mirror/library-03/1.3.0/library-03-1.3.0.jar";

// Each row starts from a fresh copy, applies one damage and compares the exact issue texts and the
// five component flags. A missing manifest turns every flag false, while one without mainClass
// leaves jar and java true.
TEST_F(IntegrityCheckerTest, EachKindOfDamageFailsItsOwnComponent) {
    const std::string id = "1.20.1";
    ASSERT_EQ(world().version_id, id);
    struct Case {
        const char* name;
        std::string version;
        // Left empty, the checker has to get the game version from the launch version itself.
        std::optional<std::string> mc_version;
        std::function<void()> damage;
        std::vector<std::string> issues;
        json components;  // manifest, jar, libraries, natives, java
        // In every row this equals the full check's valid flag, also for the empty natives folder,
        // where both accept the version.
        bool quick;
    };
    auto components = [](bool manifest, bool jar, bool libraries, bool natives, bool java) {
        return json{{"manifest", manifest}, {"jar", jar}, {"libraries", libraries}, {"natives", natives}, {"java", java}};
    };
    const auto manifest_file = version_file(id, ".json");
    auto rewrite_manifest = [manifest_file](const std::function<void(json&)>& change) {
        json manifest = json::parse(*fs::read_file(manifest_file));
        change(manifest);
        fs::write_file_atomic(manifest_file, manifest.dump());
    };
    const std::vector<Case> cases = {
        // The macOS-only library of the world is not installed here and must not count as missing.
        {"intact", id, id, [] {}, {}, components(true, true, true, true, true), true},
        {"intact loader version", FABRIC, std::nullopt, [] {}, {}, components(true, true, true, true, true), true},
        // A folder without its JSON is not listed as installed by the game library.
        {"manifest missing", id, id, [&] { stdfs::remove(manifest_file); },
         {"Version not installed: " + id}, components(false, false, false, false, false), false},
        {"manifest lacks mainClass", id, id, [&] { rewrite_manifest([](json& m) { m.erase("mainClass"); }); },
         {"Version manifest missing or corrupted: " + id}, components(false, true, false, true, true), false},
        {"libraries is not a list", id, id, [&] { rewrite_manifest([](json& m) { m["libraries"] = json::object(); }); },
         {"Some libraries are missing or corrupted"}, components(true, true, false, true, true), false},
        {"zero-byte jar", id, id, [&] { fs::write_file_atomic(version_file(id, ".jar"), ""); },
         {"Version JAR missing or corrupted: " + id}, components(true, false, true, true, true), false},
        {"library deleted", id, id, [&] { stdfs::remove(mc_ / LIBRARY); },
         {"Some libraries are missing or corrupted"}, components(true, true, false, true, true), false},
        {"library cut short", id, id, [&] { stdfs::resize_file(mc_ / LIBRARY, 1); },
         {"Some libraries are missing or corrupted"}, components(true, true, false, true, true), false},
        {"maven-only loader library deleted", FABRIC, "1.20.1",
         [&] { stdfs::remove(mc_ / "libraries/net/fabricmc/fabric-loader/0.14.21/fabric-loader-0.14.21.jar"); },
         {"Some libraries are missing or corrupted"}, components(true, true, false, true, true), false},
        {"empty natives folder", id, id,
         [&] {
             // Removing and recreating leaves the folder present but empty. Only the natives flag
             // drops; there is no issue text and the version stays valid.
             stdfs::remove_all(mc_ / "versions" / id / "natives");
             stdfs::create_directories(mc_ / "versions" / id / "natives");
         },
         {}, components(true, true, true, false, true), true},
        {"runtime missing", FABRIC, "1.20.1", [&] { stdfs::remove_all(runtime_home()); },
         {"Java runtime missing or corrupted"}, components(true, true, true, true, false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(mc_);
        SetUp();
        // Runs after SetUp emptied the cache and before the checker is asked, so the list of
        // installed versions is read from the damaged directory.
        c.damage();
        IntegrityChecker checker(mc_);
        const IntegrityResult result = checker.check_version(c.version, c.mc_version);
        // The natives flag is not part of validity: with true, true, true, false, true the result
        // is still valid.
        EXPECT_EQ(result.valid, c.components["manifest"] && c.components["jar"] && c.components["libraries"] &&
                                    c.components["java"]);
        EXPECT_EQ(result.issues, c.issues);
        EXPECT_EQ(result.components, c.components) << result.components.dump();
        EXPECT_EQ(checker.quick_check_version(c.version, c.mc_version), c.quick);
    }
}

// For the loader id the answer is the same whether the game version is passed or left to be found.
// It stays true while a java can be found in the runtime folder and turns false once that folder
// is gone.
TEST_F(IntegrityCheckerTest, JavaRuntimeIsLookedUpForTheGameVersionTheLaunchVersionNames) {
    IntegrityChecker checker(mc_);
    EXPECT_TRUE(checker._check_java_runtime(FABRIC));
    EXPECT_TRUE(checker._check_java_runtime(FABRIC, "1.20.1"));

    // The runtime's record is gone but a java is still in its folder: the folder search finds it.
    const auto java = *gamelib::get_executable_path(world().runtime_component, mc_.string());
    stdfs::rename(java, runtime_home() / "java");
    EXPECT_TRUE(checker._check_java_runtime(FABRIC));
    EXPECT_EQ(IntegrityChecker::_find_java_executable(runtime_home()), runtime_home() / "java");

    stdfs::remove_all(runtime_home());
    EXPECT_FALSE(checker._check_java_runtime(FABRIC));
    EXPECT_FALSE(checker._check_java_runtime(FABRIC, "1.20.1"));
    // A plain version names no other game version, so there is nothing to compare with.
    EXPECT_TRUE(checker._check_java_runtime("1.20.1"));
    EXPECT_TRUE(checker._check_java_runtime("1.20.1", "1.20.1"));
    // The mirror cannot resolve a NeoForge version number as a game version: not decisive.
    EXPECT_TRUE(checker._check_java_runtime("neoforge-20.4.170-beta"));
}

TEST(IntegrityCheckerNames, GameVersionOfALaunchVersionId) {
    // For the two ids with four dash-separated parts the last one is the game version;
    // fabric-loader-0.15.11 has three, so its first part is returned. An id without a dash comes
    // back whole, and neoforge keeps everything after its first dash, 20.4.170-beta.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.20.1", "1.20.1"},
        {"fabric-loader-0.15.11-1.20.1", "1.20.1"},
        {"quilt-loader-0.26.0-1.21", "1.21"},
        {"1.20.1-forge-47.2.0", "1.20.1"},
        {"neoforge-20.4.170-beta", "20.4.170-beta"},
        {"fabric-loader-0.15.11", "fabric"},  // too few parts to name a game version
        {"23w13a_or_b", "23w13a_or_b"},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(IntegrityChecker::_extract_minecraft_version(id), expected) << id;
}

TEST_F(IntegrityCheckerTest, InstalledListIsCachedUntilDroppedAndKeptPerGameDirectory) {
    IntegrityChecker checker(mc_);
    EXPECT_TRUE(checker._is_version_installed("1.20.1"));
    EXPECT_FALSE(checker._is_version_installed("1.19.4"));

    // Installed behind the cache's back: the fresh cache does not know it yet.
    json manifest = json::parse(*fs::read_file(version_file("1.20.1", ".json")));
    manifest["id"] = "1.19.4";
    fs::write_file_atomic(version_file("1.19.4", ".json"), manifest.dump());
    EXPECT_FALSE(checker._is_version_installed("1.19.4"));
    IntegrityChecker::drop_installed_cache();
    EXPECT_TRUE(checker._is_version_installed("1.19.4"));

    // Another game directory is never answered from this one's list.
    test::TempDir other;
    EXPECT_FALSE(IntegrityChecker(other.path())._is_version_installed("1.20.1"));
    EXPECT_TRUE(checker._is_version_installed("1.20.1"));
}

// Damages two components, repairs them through the mirror and checks again, then repairs an id
// that does not exist and expects false rather than an exception.
TEST_F(IntegrityCheckerTest, RepairFetchesWhatIsMissingAndAFailedRepairAnswersFalse) {
    test::TempDir logs;
    Logger::setup_for_places({logs.path()});
    const std::string id = world().version_id;
    stdfs::remove(mc_ / LIBRARY);
    fs::write_file_atomic(version_file(id, ".jar"), "");
    IntegrityChecker checker(mc_);
    ASSERT_FALSE(checker.check_version(id).valid);

    std::vector<std::string> statuses;
    gamelib::InstallCallbacks callbacks;
    callbacks.set_status = [&](const std::string& status) { statuses.push_back(status); };
    EXPECT_TRUE(checker.repair_version(id, callbacks));
    EXPECT_FALSE(statuses.empty());
    EXPECT_TRUE(checker.check_version(id).valid);
    EXPECT_GT(stdfs::file_size(version_file(id, ".jar")), 0u);

    EXPECT_FALSE(checker.repair_version("0.0.1-missing"));
    const std::string log = test::read_text(logs / "app.log");
    // The warning lists the jar before the libraries, each issue in single quotes. The error line
    // is matched only up to its colon, so the cause after it may vary.
    for (const std::string& line : std::vector<std::string>{"INFO     Repairing version: " + id, "WARNING  Version " + id +
              " has integrity issues: ['Version JAR missing or corrupted: " + id + "', "
              "'Some libraries are missing or corrupted']",
          "INFO     Version " + id + " successfully repaired", "ERROR    Error repairing version 0.0.1-missing: "})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The logger is global, so it is reset while the log folder still exists.
    Logger::reset_for_tests();
}

}  // namespace
}  // namespace quelt
