#include "engine/install/base_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/endpoints.h"
#include "engine/install/minecraft_loader.h"
#include "engine/install/mod_loader_installer.h"
#include "engine/catalogue/version.h"
#include "game_world.h"
#include "gamelib/errors.h"
#include "gamelib/gamelib.h"
#include "loopback_server.h"
#include "test_hub.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// A loader as the game library would offer it, recording what it was asked to install.
struct FakeModLoader : gamelib::ModLoader {
    std::string minecraft_dir;
    std::vector<std::string> published{"0.16.0", "0.15.11", "0.14.21"};
    mutable std::vector<std::string> installed;
    mutable std::optional<std::string> java_used;

    std::string get_id() const override { return "fabric"; }
    std::string get_name() const override { return "Fabric"; }
    std::string get_latest_loader_version(const std::string&) const override { return published.front(); }
    std::string get_installed_version(const std::string& mc, const std::string& loader) const override {
        return "fabric-loader-" + loader + "-" + mc;
    }
    std::vector<std::string> get_minecraft_versions(bool) const override { return {"1.20.1", "1.19.4"}; }
    std::vector<std::string> get_loader_versions(const std::string&) const override { return published; }
    void install(const std::string& mc, const std::string& dir, const std::optional<std::string>& loader,
                 const gamelib::InstallCallbacks& callbacks, const std::optional<std::string>& java) const override {
        installed.push_back(*loader);
        java_used = java;
        callbacks.status("Installing Fabric");
        const std::string id = get_installed_version(mc, *loader);
        test::write_text(stdfs::path(dir) / "versions" / id / (id + ".json"), "{}");
    }
};

// Every library call that reaches the network fails: a test that installs by mistake notices.
class DeadNetwork {
public:
    DeadNetwork() {
        Endpoints dead = saved_;
        dead.apply({{"version_manifest", "http://127.0.0.1:9/manifest.json"},
                    {"java_runtime_list", "http://127.0.0.1:9/all.json"}});
        set_endpoints(dead);
    }
    ~DeadNetwork() { set_endpoints(saved_); }

private:
    Endpoints saved_ = endpoints();
};

TEST(BaseLoader, ModLoaderInstallsTheRequestedVersionExactlyOrFailsNamingIt) {
    test::TestHub hub;
    auto fake = std::make_shared<FakeModLoader>();
    ModLoaderInstaller installer(fake, &hub.app());

    auto [launch, version] = installer._install_mod_loader("1.20.1", "fabric", "0.15.11", "/opt/java/bin/java");
    EXPECT_EQ(launch, "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(version, "0.15.11");
    EXPECT_EQ(fake->installed, std::vector<std::string>{"0.15.11"});
    EXPECT_EQ(fake->java_used, "/opt/java/bin/java");
    EXPECT_TRUE(stdfs::exists(hub.minecraft_dir() / "versions" / launch));

    // Packs spell a version with the game version, and for the Forge family the loader, in front.
    for (const std::string spelling : {"1.20.1-0.14.21", "1.20.1-forge-0.14.21"}) {
        EXPECT_EQ(installer._install_mod_loader("1.20.1", "fabric", spelling, "/j").second, "0.14.21") << spelling;
    }

    fake->installed.clear();
    try {
        installer._install_mod_loader("1.20.1", "fabric", "9.9.9", "/opt/java/bin/java");
        ADD_FAILURE() << "an unpublished version was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Fabric 9.9.9 is not available for Minecraft 1.20.1");
    }
    EXPECT_TRUE(fake->installed.empty());
    EXPECT_EQ(hub.log_text().find("not found, using"), std::string::npos);

    // A requested version that is installed already needs no list, so it installs offline too.
    fake->published.clear();
    EXPECT_EQ(installer._install_mod_loader("1.20.1", "fabric", "0.15.11", "/j").first, "fabric-loader-0.15.11-1.20.1");
    fake->published = {"0.16.0", "0.15.11", "0.14.21"};

    // Without a request the newest is installed; installed once, it is not installed again, and
    // the pair still names it.
    EXPECT_EQ(installer._install_mod_loader("1.20.1", "fabric", std::nullopt, "/j").second, "0.16.0");
    fake->installed.clear();
    auto again = installer._install_mod_loader("1.20.1", "fabric", std::nullopt, "/opt/java/bin/java");
    EXPECT_EQ(again.first, "fabric-loader-0.16.0-1.20.1");
    EXPECT_TRUE(fake->installed.empty());
    EXPECT_NE(hub.log_text().find("Fabric 0.16.0 already installed, skipping"), std::string::npos);
}

TEST(BaseLoader, ModLoaderInstallFillsAndSavesTheRecord) {
    test::TestHub hub;
    auto fake = std::make_shared<FakeModLoader>();
    ModLoaderInstaller installer(fake, &hub.app());
    Version record("Modded Run", {{"name", "Modded Run"}, {"version", "1.20.1"}, {"client", "fabric"}});
    bool done = false;
    installer.install(record, [&] { done = true; }, "/opt/java/bin/java", "0.14.21");

    EXPECT_TRUE(done);
    auto saved = Versions::instance().get("modded_run");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->loader, "fabric-loader-0.14.21-1.20.1");
    EXPECT_EQ(saved->loader_version, "0.14.21");
    EXPECT_EQ(saved->client, "Fabric");
    EXPECT_EQ(saved->path, (hub.minecraft_dir() / "games" / "modded_run").string());
    EXPECT_EQ(saved->options["executablePath"], "/opt/java/bin/java");
    EXPECT_TRUE(stdfs::is_directory(*saved->path));
    EXPECT_EQ(hub.progress.completions, 1) << "the session is closed once";
    ASSERT_FALSE(hub.progress.shown.empty());
    EXPECT_EQ(hub.progress.shown.back().status, "Встановлення Fabric") << "library statuses are translated";
}

TEST(BaseLoader, PlainVersionWhoseInstallCompletedIsNotFetchedButTheRecordIsSaved) {
    test::TestHub hub;
    DeadNetwork dead;
    MinecraftLoader installer(&hub.app());
    Version record("Vanilla", {{"name", "Vanilla"}, {"version", "1.20.1"}, {"client", "minecraft"}});
    // A folder from an interrupted install (some files, no JSON in place) is not trusted: the
    // install is resumed, which here reaches the dead network.
    test::write_text(hub.minecraft_dir() / "versions" / "1.20.1" / "1.20.1.jar", "jar");
    EXPECT_THROW(installer.install(record), std::exception);
    EXPECT_FALSE(Versions::instance().get("vanilla"));

    test::write_text(hub.minecraft_dir() / "versions" / "1.20.1" / "1.20.1.json", "{}");
    installer.install(record);

    auto saved = Versions::instance().get("vanilla");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->loader, "1.20.1");
    EXPECT_EQ(saved->client, "Minecraft");
    EXPECT_NE(hub.log_text().find("INFO     Minecraft 1.20.1 already installed"), std::string::npos);
}

// A pack install wraps its base installer's install: the inner close must not end the outer
// session, or the window would let another install start half way through the pack.
TEST(BaseLoader, InstallSessionsNest) {
    test::TestHub hub;
    DeadNetwork dead;
    test::write_text(hub.minecraft_dir() / "versions" / "1.20.1" / "1.20.1.json", "{}");
    hub.app().open_install_session();
    MinecraftLoader installer(&hub.app());
    Version record("Vanilla", {{"name", "Vanilla"}, {"version", "1.20.1"}, {"client", "minecraft"}});
    installer.install(record);
    EXPECT_TRUE(hub.app().is_install_session());
    EXPECT_EQ(hub.progress.completions, 0);
    hub.app().close_install_session();
    EXPECT_FALSE(hub.app().is_install_session());
    EXPECT_EQ(hub.progress.completions, 1);
    hub.app().close_install_session();  // unmatched: nothing to end
    EXPECT_EQ(hub.progress.completions, 1);
    hub.app().open_install_session();
    EXPECT_TRUE(hub.app().is_install_session());
    hub.app().close_install_session();
}

// The dialogs once asked whether an install ran and opened the session later, on their worker:
// two confirms at once both passed. A claim is the check and the open in one step.
TEST(BaseLoader, OfClaimsMadeAtOnceOnlyOneGetsTheInstallSession) {
    test::TestHub hub;
    DeadNetwork dead;
    constexpr int CLAIMS = 8;
    std::vector<std::shared_ptr<InstallSlot>> held(CLAIMS);
    std::atomic<bool> go = false;
    std::vector<std::thread> claimants;
    for (int i = 0; i < CLAIMS; ++i) {
        claimants.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            held[i] = InstallSlot::claim(hub.app());
        });
    }
    go = true;
    for (auto& claimant : claimants) claimant.join();
    auto winner = std::find_if(held.begin(), held.end(), [](const auto& slot) { return slot != nullptr; });
    ASSERT_NE(winner, held.end());
    EXPECT_EQ(std::count(held.begin(), held.end(), nullptr), CLAIMS - 1);
    EXPECT_TRUE(hub.app().is_install_session());

    // The installer the winner runs nests inside the claimed session; the claim's release ends it.
    test::write_text(hub.minecraft_dir() / "versions" / "1.20.1" / "1.20.1.json", "{}");
    Version record("Vanilla", {{"name", "Vanilla"}, {"version", "1.20.1"}, {"client", "minecraft"}});
    MinecraftLoader(&hub.app()).install(record);
    EXPECT_TRUE(hub.app().is_install_session());
    EXPECT_FALSE(InstallSlot::claim(hub.app()));
    (*winner)->release();
    (*winner)->release();
    EXPECT_FALSE(hub.app().is_install_session());
    EXPECT_EQ(hub.progress.completions, 1);

    hub.app().open_install_session();  // a session opened by other means counts as well
    EXPECT_FALSE(InstallSlot::claim(hub.app()));
    hub.app().close_install_session();
    EXPECT_TRUE(InstallSlot::claim(hub.app()));
    EXPECT_FALSE(hub.app().is_install_session()) << "the claim above was dropped at once";
}

TEST(BaseLoader, AFailedInstallClosesTheSessionAndSavesNothing) {
    test::TestHub hub;
    DeadNetwork dead;
    MinecraftLoader installer(&hub.app());
    Version record("Broken", {{"name", "Broken"}, {"version", "1.20.1"}, {"client", "minecraft"}});
    bool done = false;
    EXPECT_THROW(installer.install(record, [&] { done = true; }), gamelib::GameLibError);
    EXPECT_FALSE(done);
    EXPECT_FALSE(Versions::instance().get("broken"));
    EXPECT_FALSE(hub.app().is_install_session());
    EXPECT_EQ(hub.progress.completions, 1);
}

TEST(BaseLoader, AnUnknownModLoaderIsLoggedShownAndRethrown) {
    test::TestHub hub;
    EXPECT_THROW(ModLoaderInstaller("no-such-loader", &hub.app()), gamelib::GameLibError);
    EXPECT_NE(hub.log_text().find("ERROR    Failed to get mod_loader 'no-such-loader': "), std::string::npos);
    ASSERT_EQ(hub.alert.alerts.size(), 1u);
    EXPECT_TRUE(hub.alert.alerts[0].second);
}

TEST(BaseLoader, FindJavaPrefersJavaExeThenJava) {
    test::TempDir dir;
    EXPECT_FALSE(BaseLoader::find_java_executable(dir / "missing"));
    test::write_text(dir / "a/bin/java", "");
    EXPECT_EQ(BaseLoader::find_java_executable(dir.path()), (dir / "a/bin/java").string());
    test::write_text(dir / "z/bin/java.exe", "");
    EXPECT_EQ(BaseLoader::find_java_executable(dir.path()), (dir / "z/bin/java.exe").string());
}

// The plain game 1.20.1 and its Java runtime served on loopback and installed into the hub's
// folder; the services point back where they were when it goes.
class InstalledGame {
public:
    InstalledGame(test::TestHub& hub, size_t libraries) : saved_(endpoints()) {
        server_.serve_directory("/", world_dir_.path());
        server_.start();
        mirror::GameWorldOptions options;
        options.asset_count = 10;
        if (libraries) options.plain_library_count = libraries;
        const auto world = mirror::build_game_world(world_dir_.path(), server_.base_url(), options);
        Endpoints pointed = saved_;
        pointed.apply(world.endpoint_overrides);
        set_endpoints(pointed);
        const std::string mc = hub.minecraft_dir().string();
        gamelib::install_minecraft_version("1.20.1", mc);
        gamelib::install_jvm_runtime(world.runtime_component, mc);
        IntegrityChecker::drop_installed_cache();
    }
    ~InstalledGame() { set_endpoints(saved_); }

private:
    Endpoints saved_;
    test::TempDir world_dir_;
    mirror::LoopbackServer server_;
};

TEST(BaseLoader, VerifyAndRepairFetchesWhatWentMissing) {
    test::TestHub hub;
    auto fake = std::make_shared<FakeModLoader>();
    ModLoaderInstaller installer(fake, &hub.app());
    EXPECT_FALSE(installer.verify_and_repair_version("1.20.1", "1.20.1"));
    EXPECT_NE(hub.log_text().find("WARNING  Version 1.20.1 is not installed"), std::string::npos);

    InstalledGame game(hub, 0);
    EXPECT_TRUE(installer.verify_and_repair_version("1.20.1", "1.20.1"));
    EXPECT_TRUE(hub.alert.alerts.empty()) << "a sound version needs no repair";

    const auto jar = hub.minecraft_dir() / "versions/1.20.1/1.20.1.jar";
    stdfs::remove(jar);
    EXPECT_TRUE(installer.verify_and_repair_version("1.20.1", "1.20.1"));
    EXPECT_TRUE(stdfs::exists(jar));
    EXPECT_NE(hub.log_text().find("WARNING  Version 1.20.1 has issues, attempting repair..."), std::string::npos);
    EXPECT_NE(hub.log_text().find("INFO     Version 1.20.1 successfully repaired"), std::string::npos);
    EXPECT_EQ(hub.alert.alerts, (std::vector<std::pair<std::string, bool>>{{"Repairing 1.20.1...", false},
                                                                           {"Version 1.20.1 repaired successfully", false}}));
}

// The plain game's own check before a start once looked at the manifest and the jar alone: a
// deleted library went unnoticed and the game then failed to start.
TEST(MinecraftLoader, ADeletedLibraryOrNativeArchiveIsRepairedBeforeTheStart) {
    test::TestHub hub;
    MinecraftLoader installer(&hub.app());
    InstalledGame game(hub, 4);

    std::optional<stdfs::path> library, native;
    for (const auto& entry : stdfs::recursive_directory_iterator(hub.minecraft_dir() / "libraries")) {
        if (!entry.is_regular_file()) continue;
        auto& slot = entry.path().filename().string().find("natives") != std::string::npos ? native : library;
        if (!slot) slot = entry.path();
    }
    ASSERT_TRUE(library && native);
    for (const auto& deleted : {*library, *native}) {
        SCOPED_TRACE(deleted.string());
        stdfs::remove(deleted);
        EXPECT_TRUE(installer.verify_and_repair_version("1.20.1", "1.20.1"));
        EXPECT_TRUE(stdfs::exists(deleted));
    }
    EXPECT_NE(hub.log_text().find("INFO     Version 1.20.1 successfully repaired"), std::string::npos);
}

}  // namespace
}  // namespace quelt
