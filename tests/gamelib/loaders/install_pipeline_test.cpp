// A loader install with everything it needs (the loader, the game version, its assets and its
// Java runtime) runs as one download that grows as metadata arrives. What that can break: a file
// fetched twice, a bar that runs past its total, a bad file that lands or leaves a trace, and an
// interrupted install whose second run fetches again what had arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/fs/atomic_file.h"
#include "gamelib/errors.h"
#include "gamelib/gamelib.h"
#include "gamelib/mod_loader.h"
#include "loader_mirror.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

namespace stdfs = std::filesystem;
using test_support::LoaderMirror;

// Checks every report as it comes: a count never above the maximum shown with it, a maximum that
// only grows until the next status, bytes never above their total.
struct BoundedProgress {
    int64_t max_now = 0;
    std::vector<std::string> statuses;
    std::map<std::string, int64_t> last_count;  // per status: the count it ended with
    std::map<std::string, int64_t> last_max;
    InstallCallbacks callbacks() {
        return {[this](const std::string& status) {
                    statuses.push_back(status);
                    max_now = 0;
                },
                [this](int64_t count, std::optional<int64_t>) {
                    EXPECT_LE(count, max_now) << statuses.back();
                    last_count[statuses.back()] = count;
                },
                [this](int64_t maximum) {
                    EXPECT_GE(maximum, max_now) << statuses.back();
                    max_now = maximum;
                    last_max[statuses.back()] = maximum;
                },
                [this](std::uint64_t done, std::uint64_t total) { EXPECT_LE(done, total) << statuses.back(); }};
    }
};

std::vector<std::string> installed_ids(const std::string& mc) {
    std::vector<std::string> ids;
    for (const auto& version : get_installed_versions(mc)) ids.push_back(version["id"]);
    return ids;
}

TEST(InstallPipeline, FabricGameAndRuntimeArriveInOneDownloadEachFileOnce) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1", 300);
    const auto& release = world.loaders.latest.at("fabric");
    const auto mc = (dir / "minecraft").string();
    auto fabric = get_mod_loader("fabric");
    world.requests.take();

    BoundedProgress progress;
    fabric->install("1.20.1", mc, release.loader_version, progress.callbacks(), std::nullopt);

    auto ids = installed_ids(mc);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1.20.1", release.launch_id}));
    EXPECT_TRUE(get_executable_path(world.game.runtime_component, mc)) << "no Java given: the runtime comes along";
    EXPECT_TRUE(stdfs::exists(stdfs::path(mc) / "versions" / "1.20.1" / "natives" / "liblwjgl64.so"));
    EXPECT_TRUE(stdfs::exists(stdfs::path(mc) / "versions" / release.launch_id / "natives" / "liblwjgl64.so"));

    std::map<std::string, int> fetched;
    for (const auto& path : world.requests.take()) ++fetched[path];
    EXPECT_GT(fetched.size(), 300u);
    for (const auto& [path, times] : fetched) EXPECT_EQ(times, 1) << path;

    // The assets joined the running download, and by its end every file it announced was counted.
    ASSERT_NE(std::find(progress.statuses.begin(), progress.statuses.end(), "Download Assets"), progress.statuses.end());
    EXPECT_EQ(progress.last_count["Download Assets"], progress.last_max["Download Assets"]);
    EXPECT_GT(progress.last_max["Download Assets"], 300);
    EXPECT_EQ(progress.statuses.back(), "Installation complete");
}

TEST(InstallPipeline, ABadAssetFailsCleanlyAndTheNextInstallFetchesOnlyWhatWasMissing) {
    test::TempDir dir;
    LoaderMirror world(dir / "world", "1.20.1", 120);
    const auto& release = world.loaders.latest.at("fabric");
    const auto mc = (dir / "minecraft").string();
    auto fabric = get_mod_loader("fabric");

    stdfs::path served;
    for (const auto& entry : stdfs::recursive_directory_iterator(dir / "world" / "resources"))
        if (entry.is_regular_file()) served = entry.path();
    ASSERT_FALSE(served.empty());
    const std::string hash = served.filename().string();
    const std::string good = *fs::read_file(served);
    std::string bad = good;
    std::reverse(bad.begin(), bad.end());  // the same size, another digest
    fs::write_file_atomic(served, bad);
    world.requests.take();

    try {
        fabric->install("1.20.1", mc, release.loader_version, {}, std::nullopt);
        FAIL() << "an install with a corrupt asset passed";
    } catch (const GameLibError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(hash + ": SHA1 mismatch"), std::string::npos) << message;
        EXPECT_NE(message.find("1 of "), std::string::npos) << message;
    }
    const auto object_folder = stdfs::path(mc) / "assets" / "objects" / hash.substr(0, 2);
    for (const auto& entry : stdfs::directory_iterator(object_folder))
        EXPECT_NE(entry.path().filename().string().substr(0, 40), hash) << "a trace of the bad asset: " << entry.path();
    EXPECT_TRUE(installed_ids(mc).empty()) << "a failed install left a version that counts as installed";
    EXPECT_FALSE(get_executable_path(world.game.runtime_component, mc));

    // Mended, the second install completes and asks only for metadata and the file that failed.
    fs::write_file_atomic(served, good);
    world.requests.take();
    fabric->install("1.20.1", mc, release.loader_version, {}, std::nullopt);
    EXPECT_EQ(installed_ids(mc).size(), 2u);
    EXPECT_TRUE(get_executable_path(world.game.runtime_component, mc));
    const std::string asset_path = "/" + stdfs::relative(served, dir / "world").generic_string();
    size_t asset_fetches = 0;
    for (const auto& path : world.requests.take()) {
        if (path == asset_path) {
            ++asset_fetches;
            continue;
        }
        const bool metadata = path.starts_with("/fabric-meta/") || path == "/mc/game/version_manifest_v2.json" ||
                              path.ends_with("/java-runtime/all.json") || path.ends_with("/manifest.json");
        EXPECT_TRUE(metadata) << "fetched again though it had arrived: " << path;
    }
    EXPECT_EQ(asset_fetches, 1u);
}

}  // namespace
}  // namespace quelt::gamelib
