#include "engine/updater/auto_updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "base/crypto/digest.h"
#include "update_fixture.h"

namespace quelt {
namespace {

using test::UpdateFixture;
namespace stdfs = std::filesystem;

size_t files_in(const stdfs::path& folder) {
    size_t count = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) ++count;
    return count;
}

TEST(AutoUpdaterCheck, OffersANewerVersionWithEveryCandidateInOrder) {
    UpdateFixture f;
    f.world.version = "3.1.10";  // newer by number, older by text
    f.start();
    UpdaterSetup setup = f.setup();
    setup.appimage_path = f.dir / "QueltLauncher.AppImage";

    const auto info = AutoUpdater(setup).check_for_updates();

    ASSERT_TRUE(info.has_value()) << f.log();
    EXPECT_EQ(info->version, "3.1.10");
    EXPECT_EQ(info->changelog, "Faster start-up");
    ASSERT_EQ(info->download_urls.size(), 2u);
    EXPECT_EQ(info->download_urls[0].platform, "linux_appimage");
    EXPECT_EQ(info->download_url(), setup.check_url + "/linux_appimage");
    EXPECT_EQ(info->download_urls[1].url, setup.check_url + "/linux");
    ASSERT_TRUE(info->sha256.has_value());
    EXPECT_EQ(info->sha256->at("linux"), crypto::to_hex(crypto::sha256(f.world.builds["linux"])));
    EXPECT_NE(f.log().find("Checking for updates (current version: 3.1.5)"), std::string::npos);
    EXPECT_NE(f.log().find("Update available: 3.1.10"), std::string::npos);
}

TEST(AutoUpdaterCheck, AnswersThatOfferNothing) {
    UpdateFixture f;
    std::mutex mutex;
    std::string body;
    int status = 200;
    f.server.get("/check", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.status = status;
        res.set_content(body, "application/json");
    });
    f.server.start();
    UpdaterSetup setup = f.setup();
    setup.check_url = f.server.base_url() + "/check";

    struct Case {
        std::string body;
        int status;
        std::string logged;
    };
    for (const auto& c : {
             Case{R"({"version": "3.1.5"})", 200, "No updates available"},
             Case{R"({"version": "3.1.4", "changelog": "old"})", 200, "No updates available"},
             Case{R"({"changelog": "no version"})", 200, "No updates available"},
             Case{R"({"version": null})", 200, "No updates available"},
             Case{R"({"version": false})", 200, "No updates available"},
             Case{R"({"version": 0})", 200, "No updates available"},
             Case{R"({"version": ""})", 200, "No updates available"},
             Case{R"({"version": 3.2})", 200, "Unexpected error checking updates: \"version\" is not a text"},
             Case{R"({"version": "latest"})", 200, "Unexpected error checking updates: \"version\" is not a version"},
             Case{R"(["3.2.0"])", 200, "Unexpected error checking updates: the answer is not a JSON object"},
             Case{R"({"version": "3.2.0", "sha256": "abc"})", 200, "Unexpected error checking updates: \"sha256\""},
             Case{R"({"version": "3.2.0", "sha256": {"linux": "abc"}})", 200, "is not a SHA-256 hex digest"},
             Case{"<html>busy</html>", 200, "Failed to check for updates: the answer of"},
             Case{R"({"version": "9.0.0"})", 503, "Failed to check for updates:"},
         }) {
        {
            std::lock_guard lock(mutex);
            body = c.body;
            status = c.status;
        }
        Logger::reset_for_tests();
        std::filesystem::remove(f.dir / "app.log");
        Logger::setup_for_places({f.dir.path()});
        EXPECT_FALSE(AutoUpdater(setup).check_for_updates().has_value()) << c.body;
        EXPECT_NE(f.log().find(c.logged), std::string::npos) << c.body << "\n" << f.log();
    }
}

TEST(AutoUpdaterCheck, AnUnreachableOrPlainHttpServerOffersNothing) {
    UpdateFixture f;
    f.server.start();
    UpdaterSetup setup = f.setup();
    f.server.stop();  // nothing listens there any more
    EXPECT_FALSE(AutoUpdater(setup).check_for_updates().has_value());
    EXPECT_NE(f.log().find("Failed to check for updates: "), std::string::npos) << f.log();

    setup.check_url = "http://updates.example.invalid/api/mods/launcher/update";
    EXPECT_FALSE(AutoUpdater(setup).check_for_updates().has_value());
    EXPECT_NE(f.log().find("is not an https address"), std::string::npos) << f.log();
}

TEST(AutoUpdaterCheck, OnlyHttpsOrLoopbackAddressesAreTrusted) {
    struct Case {
        const char* url;
        bool trusted;
    };
    for (const auto& c : {
             Case{"https://packs.example.org/api/mods/launcher/update", true},
             Case{"HTTPS://packs.example.org/x", true},
             Case{"http://127.0.0.1:8080/launcher_update", true},
             Case{"http://localhost/launcher_update", true},
             Case{"http://[::1]:9000/x", true},
             Case{"http://packs.example.org/x", false},
             Case{"http://127.0.0.1@evil.example/x", false},
             Case{"http://127.0.0.1.evil.example/x", false},
             Case{"ftp://127.0.0.1/x", false},
             Case{"file:///tmp/build", false},
             Case{"https://", false},
         }) {
        EXPECT_EQ(is_trusted_update_address(c.url), c.trusted) << c.url;
    }
}

TEST(AutoUpdaterDownload, FallsThroughToTheNextCandidateWithProgress) {
    UpdateFixture f;
    f.world.failing = {"linux_appimage"};
    f.start();
    UpdaterSetup setup = f.setup();
    setup.appimage_path = f.dir / "QueltLauncher.AppImage";
    AutoUpdater updater(setup);
    const auto info = updater.check_for_updates();
    ASSERT_TRUE(info.has_value()) << f.log();

    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
    const auto got = updater.download_update(*info, [&](std::uint64_t done, std::uint64_t total) {
        seen.emplace_back(done, total);
    });

    ASSERT_TRUE(got.file.has_value()) << f.log();
    EXPECT_EQ(got.platform, "linux");
    EXPECT_EQ(got.file->extension(), ".AppImage");  // the suffix follows how the launcher runs
    EXPECT_EQ(test::read_text(*got.file), f.world.builds["linux"]);
    EXPECT_EQ(f.server.request_count(f.world.path + "/linux_appimage"), 1u);
    EXPECT_EQ(f.server.request_count(f.world.path + "/linux"), 1u);
    EXPECT_NE(f.log().find("Failed to download from " + setup.check_url + "/linux_appimage"), std::string::npos);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].first, seen[i].first);
    // The work folder is the user's alone; the failed attempt left nothing in it.
    struct stat folder {};
    ASSERT_EQ(::stat(updater.work_dir().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(files_in(updater.work_dir()), 1u);
}

TEST(AutoUpdaterDownload, ABuildWithoutASizeArrivesWithoutProgress) {
    UpdateFixture f;
    f.world.announce_size = false;
    f.start();
    AutoUpdater updater(f.setup());
    const auto info = updater.check_for_updates();
    ASSERT_TRUE(info.has_value());
    int calls = 0;
    const auto got = updater.download_update(*info, [&](std::uint64_t, std::uint64_t) { ++calls; });
    ASSERT_TRUE(got.file.has_value()) << f.log();
    EXPECT_EQ(got.file->extension(), "");
    EXPECT_EQ(test::read_text(*got.file), f.world.builds["linux"]);
    EXPECT_EQ(calls, 0);
}

TEST(AutoUpdaterDownload, ABuildThatDoesNotMatchItsDigestIsDeletedAndRefused) {
    UpdateFixture f;
    f.world.wrong_digests["linux"] = std::string(64, 'a');
    f.start();
    AutoUpdater updater(f.setup());
    const auto info = updater.check_for_updates();
    ASSERT_TRUE(info.has_value());

    const auto got = updater.download_update(*info);

    EXPECT_FALSE(got.file.has_value());
    EXPECT_TRUE(got.refused);
    EXPECT_EQ(files_in(updater.work_dir()), 0u);
    EXPECT_NE(f.log().find("SHA-256 mismatch: expected " + std::string(64, 'a')), std::string::npos) << f.log();
    EXPECT_NE(f.log().find("Failed to download update: "), std::string::npos);

    // Published digests that leave out the delivering platform vouch for nothing either.
    UpdateInfo other = *info;
    other.sha256 = std::map<std::string, std::string>{{"windows", std::string(64, 'b')}};
    const auto unlisted = updater.download_update(other);
    EXPECT_FALSE(unlisted.file.has_value());
    EXPECT_TRUE(unlisted.refused);
    EXPECT_NE(unlisted.last_error.find("no SHA-256 for \"linux\""), std::string::npos) << unlisted.last_error;

    // Without published digests the verified transport alone is trusted.
    other.sha256.reset();
    EXPECT_TRUE(updater.download_update(other).file.has_value());
}

}  // namespace
}  // namespace quelt
