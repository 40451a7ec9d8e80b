/*
 * Tests the updater's check and download steps against a local HTTP server whose answers are
 * signed with the fixture's key. A check turns the answer into an ordered list of candidate builds
 * with address, size and digest, or into nothing plus a log line saying why. A download then walks
 * that list until one candidate arrives. Since a refused check returns no reason, the tests read
 * the log to tell the refusals apart.
 */
#include "engine/updater/auto_updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "base/crypto/digest.h"
#include "base/crypto/ed25519.h"
#include "update_fixture.h"

namespace quelt {
namespace {

using test::files_in;
using test::UpdateFixture;
namespace stdfs = std::filesystem;

TEST(AutoUpdaterCheck, OffersANewerVersionWithEveryCandidateInOrder) {
    UpdateFixture f;
    f.world.version = "3.1.10";  // newer by number, older by text
    f.start();
    UpdaterSetup setup = f.setup();
    // Running as an AppImage puts that build first in the list, with the plain Linux build as the
    // fallback.
    setup.appimage_path = f.dir / "QueltLauncher.AppImage";

    const auto info = AutoUpdater(setup).check_for_updates();

    ASSERT_TRUE(info.has_value()) << f.log();
    EXPECT_EQ(info->version, "3.1.10");
    EXPECT_EQ(info->changelog, "Faster start-up");
    ASSERT_EQ(info->download_urls.size(), 2u);
    EXPECT_EQ(info->download_urls[0].platform, "linux_appimage");
    // The addresses are the signed answer's, one per version, not made from the check address.
    EXPECT_EQ(info->download_url(), setup.check_url + "/3.1.10/linux_appimage");
    EXPECT_EQ(info->download_urls[1].url, setup.check_url + "/3.1.10/linux");
    EXPECT_EQ(info->download_urls[1].size, 300000u);
    EXPECT_EQ(info->download_urls[1].sha256, crypto::to_hex(crypto::sha256(f.world.builds["linux"])));
    EXPECT_NE(f.log().find("Checking for updates (current version: 3.1.5)"), std::string::npos);
    EXPECT_NE(f.log().find("Update available: 3.1.10"), std::string::npos);
}

// A signed answer offering 3.2.0 for "linux" with one member of the build entry replaced.
std::string build_answer(const std::string& replaced) {
    json build = {{"version", "3.2.0"},
                  {"url", "https://updates.example.org/3.2.0/linux"},
                  {"size", 1000},
                  {"sha256", std::string(64, 'a')}};
    const json change = json::parse("{" + replaced + "}");
    // The argument is the inside of a JSON object, such as "size": -1. Its members overwrite those
    // of a build that is otherwise well formed, so a refusal can be traced to that one member. The
    // offered version stays 3.2.0, which is how "version": "3.3.0" in the build becomes a
    // mismatch.
    for (auto it = change.begin(); it != change.end(); ++it) build[it.key()] = it.value();
    return json{{"version", "3.2.0"}, {"builds", {{"linux", build}}}}.dump();
}

TEST(AutoUpdaterCheck, SignedAnswersThatOfferNothing) {
    UpdateFixture f;
    // The handlers run on the server's threads while the test thread swaps the body and status
    // between cases.
    std::mutex mutex;
    std::string body;
    int status = 200;
    f.server.get("/check", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.status = status;
        res.set_content(body, "application/json");
    });
    f.server.get("/check.sig", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // Signs whatever body is current, so a case is refused for its content or status and not
        // for its signature.
        res.set_content(crypto::ed25519_sign(f.world.key.private_key, body), "application/octet-stream");
    });
    f.server.start();
    UpdaterSetup setup = f.setup();
    setup.check_url = f.server.base_url() + "/check";

    struct Case {
        std::string body;
        int status;
        std::string logged;
    };
    // Null, false, 0, an empty text and a missing version all count as no offer, while 3.2 as a
    // number or "latest" is an error. An older version is refused. The large size is 2000 GiB. The
    // last case has a readable body, so it is the 503 status that makes it fail.
    for (const auto& c : {
             Case{R"({"version": "3.1.5"})", 200, "No updates available"},
             Case{R"({"version": "3.1.4", "changelog": "old"})", 200, "Update refused: the server offers version 3.1.4"},
             Case{R"({"changelog": "no version"})", 200, "No updates available"},
             Case{R"({"version": null})", 200, "No updates available"},
             Case{R"({"version": false})", 200, "No updates available"},
             Case{R"({"version": 0})", 200, "No updates available"},
             Case{R"({"version": ""})", 200, "No updates available"},
             Case{R"({"version": 3.2})", 200, "Unexpected error checking updates: \"version\" is not a text"},
             Case{R"({"version": "latest"})", 200, "Unexpected error checking updates: \"version\" is not a version"},
             Case{R"(["3.2.0"])", 200, "Unexpected error checking updates: the answer is not a JSON object"},
             Case{R"({"version": "3.2.0"})", 200, "Unexpected error checking updates: \"builds\""},
             Case{R"({"version": "3.2.0", "builds": {"windows": {}}})", 200, "has no usable build for linux"},
             Case{build_answer(R"("sha256": "abc")"), 200, "is not a SHA-256 hex digest"},
             Case{build_answer(R"("size": -1)"), 200, "is not a positive whole number"},
             Case{build_answer(R"("size": 2147483648000)"), 200, "is above the limit"},
             Case{build_answer(R"("url": "http://updates.example.org/3.2.0/linux")"), 200, "is not an https address"},
             Case{build_answer(R"("version": "3.3.0")"), 200, "not of the offered 3.2.0"},
             Case{"<html>busy</html>", 200, "Failed to check for updates: the answer of"},
             Case{R"({"version": "9.0.0"})", 503, "Failed to check for updates:"},
         }) {
        {
            // Released before the check starts: the handlers take the same mutex, so holding it
            // would leave the check waiting for an answer.
            std::lock_guard lock(mutex);
            body = c.body;
            status = c.status;
        }
        // Several cases expect the same words, so each starts with an empty log; otherwise a line
        // from an earlier case would satisfy the search. The logger is reset before its file is
        // removed and then set up again.
        Logger::reset_for_tests();
        std::filesystem::remove(f.dir / "app.log");
        Logger::setup_for_places({f.dir.path()});
        EXPECT_FALSE(AutoUpdater(setup).check_for_updates().has_value()) << c.body;
        EXPECT_NE(f.log().find(c.logged), std::string::npos) << c.body << "\n" << f.log();
    }
}

TEST(AutoUpdaterCheck, AnUnreachableOrPlainHttpServerOffersNothing) {
    UpdateFixture f;
    // Started only to obtain a real address, which the setup takes over before the server stops.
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
    // One request each: a failed candidate is not retried before the next is tried.
    EXPECT_EQ(f.server.request_count(f.world.path + "/3.2.0/linux_appimage"), 1u);
    EXPECT_EQ(f.server.request_count(f.world.path + "/3.2.0/linux"), 1u);
    EXPECT_NE(f.log().find("Failed to download from " + setup.check_url + "/3.2.0/linux_appimage"), std::string::npos);
    ASSERT_FALSE(seen.empty());
    // The last report must be the complete size, 300000 of 300000; on the way there, counts may
    // repeat but not go down.
    EXPECT_EQ(seen.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].first, seen[i].first);
    // The work folder is the user's alone; the failed attempt left nothing in it.
    struct stat folder {};
    ASSERT_EQ(::stat(updater.work_dir().c_str(), &folder), 0);
    // The mask drops the file-type bits, leaving the permissions.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(files_in(updater.work_dir()), 1u);
}

TEST(AutoUpdaterDownload, ABuildWithoutASizeArrivesWithoutProgress) {
    UpdateFixture f;
    f.world.announce_size = false;
    f.start();
    // Without an AppImage path in the setup, the downloaded file gets no suffix.
    AutoUpdater updater(f.setup());
    const auto info = updater.check_for_updates();
    ASSERT_TRUE(info.has_value());
    int calls = 0;
    // With no total to report against, the callback is not called at all, but the file must still
    // arrive complete.
    const auto got = updater.download_update(*info, [&](std::uint64_t, std::uint64_t) { ++calls; });
    ASSERT_TRUE(got.file.has_value()) << f.log();
    EXPECT_EQ(got.file->extension(), "");
    EXPECT_EQ(test::read_text(*got.file), f.world.builds["linux"]);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quelt
