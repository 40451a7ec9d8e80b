// What the updater takes on trust: only an answer signed with its own key, offering a newer
// version, whose build arrives exactly as that answer declares it. Everything else stops before
// anything is handed over, with a log line saying why.
#include <gtest/gtest.h>

#include <functional>

#include "engine/updater/auto_updater.h"
#include "update_fixture.h"

namespace quelt {
namespace {

using test::files_in;
using test::UpdateFixture;
namespace stdfs = std::filesystem;

// How far a case gets: through to the hand-over, refused while the answer is checked, or refused
// while the build is fetched.
enum class Stops { never, at_check, at_download };

// One way to alter the server's world or the updater's setup, with the stage where it must stop
// and a piece of the log line expected there. The setup change does nothing by default, so a case
// names it only when the launcher's side differs.
struct TrustCase {
    const char* what;
    std::function<void(mirror::UpdateWorld&)> change_world;
    Stops stops;
    std::string logged;
    std::function<void(UpdaterSetup&)> change_setup = [](UpdaterSetup&) {};
};

TEST(UpdateTrust, OnlyASignedNewerBuildAsDeclaredReachesTheHandOver) {
    using mirror::UpdateSignature;
    // The build has 300000 bytes and the launcher is version 3.1.5, which explains the sizes and
    // versions below. Declaring 299999 puts the build one byte over, the smallest excess there is.
    const std::vector<TrustCase> cases = {
        {"signed", [](auto&) {}, Stops::never, "Update downloaded to "},
        {"unsigned", [](auto& w) { w.signature = UpdateSignature::none; }, Stops::at_check,
         "is not signed ("},
        {"signed by another key", [](auto& w) { w.signature = UpdateSignature::other_key; }, Stops::at_check,
         "the signature does not match the answer and this launcher's update key"},
        {"signature of another answer", [](auto& w) { w.signature = UpdateSignature::stale; },
         Stops::at_check, "the signature does not match the answer and this launcher's update key"},
        {"a build without an update key", [](auto&) {}, Stops::at_check, "this build has no update key",
         [](UpdaterSetup& s) { s.update_key.clear(); }},
        {"downgrade", [](auto& w) { w.version = "3.1.0"; }, Stops::at_check,
         "Update refused: the server offers version 3.1.0, older than this launcher's 3.1.5"},
        {"build of another version", [](auto& w) { w.build_versions["linux"] = "3.1.0"; }, Stops::at_check,
         "not of the offered 3.2.0"},
        {"longer than declared", [](auto& w) { w.declared_sizes["linux"] = 300000 - 1; },
         Stops::at_download, "Size mismatch: expected 299999, got more than 299999"},
        {"longer than declared, sent without a size",
         [](auto& w) {
             // 300000 bytes arrive against 100000 declared. With no size sent ahead, the excess
             // can show only while the body is being read, so the limit must hold during the
             // transfer too.
             w.declared_sizes["linux"] = 100000;
             w.announce_size = false;
         },
         Stops::at_download, "Size mismatch: expected 100000"},
        {"digest mismatch", [](auto& w) { w.wrong_digests["linux"] = std::string(64, 'a'); },
         Stops::at_download, "SHA-256 mismatch: expected " + std::string(64, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server, folder and log for each case, so a line logged by one case cannot satisfy
        // the next.
        UpdateFixture f;
        f.world.builds.erase("linux_appimage");
        c.change_world(f.world);
        f.start();
        // Taken after the start, because the address to check is built from the running server's
        // base address.
        UpdaterSetup setup = f.setup();
        c.change_setup(setup);
        AutoUpdater updater(setup);

        const auto info = updater.check_for_updates();
        if (c.stops == Stops::at_check) {
            EXPECT_NE(f.log().find(c.logged), std::string::npos) << f.log();
            EXPECT_FALSE(info.has_value());
            // A refusal at the check must come before the build is asked for.
            EXPECT_EQ(f.server.request_count(f.world.path + "/3.2.0/linux"), 0u);
            continue;
        }
        // Both later stages need the offer, so a case that fails the check unexpectedly ends the
        // test here.
        ASSERT_TRUE(info.has_value()) << f.log();
        const auto got = updater.download_update(*info);
        EXPECT_NE(f.log().find(c.logged), std::string::npos) << f.log();
        if (c.stops == Stops::at_download) {
            EXPECT_FALSE(got.file.has_value());
            // The result says that the build was refused, apart from having no file to give.
            EXPECT_TRUE(got.refused);
            // The count is also 0 when the work folder does not exist, so either way of cleaning
            // up passes.
            EXPECT_EQ(files_in(updater.work_dir()), 0u) << "a refused build stays on disk";
            continue;
        }
        ASSERT_TRUE(got.file.has_value()) << f.log();
        // Only the signed, unaltered case gets this far. Its file must match the served bytes
        // before it goes on to the hand-over.
        EXPECT_EQ(test::read_text(*got.file), f.world.builds["linux"]);
        EXPECT_TRUE(updater.prepare_update(*got.file).has_value()) << f.log();
    }
}

}  // namespace
}  // namespace quelt
