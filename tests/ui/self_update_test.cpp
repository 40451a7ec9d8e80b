// The window's side of the self-update against the mirror's update server: the offer, the
// download with its percentage while the window keeps running, the second question and the
// messages of the ways it can fail.
#include "app/self_update.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <unistd.h>
#include <vector>

#include "app_harness.h"
#include "base/log/logger.h"
#include "ui/shell/alert_dialogs.h"
#include "update_world.h"

namespace quelt {
namespace {

using test::pump;
using test::pump_until;

// Fixture in which a test changes `world` first, calls start(), and then hands setup() to
// check_for_updates_async, whose results it sees by running the event loop. The harness is
// declared after the world, so it is destroyed first, before the data its routes were given.
class SelfUpdate : public ::testing::Test {
protected:
    SelfUpdate() {
        world.builds["linux"] = test::payload(400000, 7);
        world.piece_delay_ms = 10;  // about half a second: long enough to see the percentage
        test::write_text(program(), "#!/bin/sh\n");
    }
    ~SelfUpdate() override {
        // A dialog may go with its parent while the others are deleted: hold them by guarded pointers.
        std::vector<QPointer<QDialog>> dialogs;
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w)) dialogs.emplace_back(d);
        // A guarded pointer whose dialog went with its parent is null by now, and deleting null
        // does nothing. This body runs before the members are destroyed, so the harness is still
        // alive here.
        for (auto& d : dialogs) delete d.data();
    }

    App& start() {
        // The routes go in before the harness starts, so the update address answers from the first
        // check on. Changes to `world` belong before this call.
        mirror::add_update_routes(harness.server, world);
        return harness.start();
    }

    std::filesystem::path program() const { return harness.base.path() / "app" / "queltlauncher"; }

    // The check address comes from the server, so the tests call this after start(). `packaged`
    // decides whether a downloaded update gets as far as the second question.
    UpdaterSetup setup(bool packaged) const {
        UpdaterSetup s;
        // Older than the 3.2.0 the tests wait for, so an offer is due; the test without a newer
        // version sets the world to this same number.
        s.current_version = "3.1.5";
        s.platform = "linux";
        s.executable = program();
        s.packaged = packaged;
        s.process_id = static_cast<long>(::getpid());
        s.temp_root = harness.base.path();
        s.script_root = std::filesystem::path(QUELT_ASSETS_DIR) / "updater";
        s.check_url = harness.server.base_url() + world.path;
        s.update_key = world.key.public_key;
        s.package_db = harness.base.path() / "no-package-db";
        return s;
    }

    // The open confirmation whose labels mention `text`.
    ConfirmDialog* confirmation(const std::string& text) const {
        for (auto* dialog : harness.window->findChildren<ConfirmDialog*>()) {
            // An answered dialog may still exist as a hidden child, so a match counts only while
            // it is visible.
            if (!dialog->isVisible()) continue;
            for (auto* label : dialog->findChildren<QLabel*>())
                if (label->text().toStdString().find(text) != std::string::npos) return dialog;
        }
        return nullptr;
    }

    void answer(ConfirmDialog* dialog, bool yes) {
        // A fatal assertion leaves only this helper: the failure is recorded and the click on a
        // null dialog is skipped, but the calling test carries on.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>(yes ? "confirm_yes" : "confirm_no")->click();
    }

    std::string overlay_text() const { return harness.window->progressbar().status_text().toStdString(); }

    mirror::UpdateWorld world;
    test::AppHarness harness;
};

TEST_F(SelfUpdate, OfferThenDownloadWithPercentageThenADevelopmentBuildStops) {
    App& app = start();
    check_for_updates_async(app, setup(false));

    ASSERT_TRUE(pump_until([&] { return confirmation("3.2.0") != nullptr; }, 5000));
    EXPECT_NE(confirmation("Faster start-up"), nullptr);  // the changelog is the question
    answer(confirmation("3.2.0"), true);

    const std::string downloading = app.trans("update_downloading");
    std::string percent_seen;
    // The condition doubles as a recorder: each poll keeps a text such as the downloading message
    // plus " 42%". A " 100%" is left out, so a non-empty result proves an intermediate step was on
    // screen. The wait ends at the preparation failure an unpackaged build runs into.
    ASSERT_TRUE(pump_until([&] {
        const std::string text = overlay_text();
        if (text.starts_with(downloading + " ") && text.ends_with("%") && !text.ends_with(" 100%")) percent_seen = text;
        return text == app.trans("update_prepare_failed");
    }, 10000)) << overlay_text();
    EXPECT_FALSE(percent_seen.empty()) << "no percentage was shown while downloading";
    EXPECT_TRUE(harness.window->progressbar().is_sheet_open());
    EXPECT_DOUBLE_EQ(harness.window->progressbar().bar_value(), 1.0);
    pump(2500);  // the failure stays until the player closes it
    EXPECT_TRUE(harness.window->progressbar().is_sheet_open());
}

TEST_F(SelfUpdate, ThePreparedUpdateAsksAgainAndNoLeavesTheLauncherRunning) {
    App& app = start();
    check_for_updates_async(app, setup(true));
    ASSERT_TRUE(pump_until([&] { return confirmation("3.2.0") != nullptr; }, 5000));
    answer(confirmation("3.2.0"), true);

    const std::string ready = app.trans("update_ready_message");
    ASSERT_TRUE(pump_until([&] { return confirmation(ready) != nullptr; }, 10000)) << overlay_text();
    EXPECT_FALSE(harness.window->progressbar().is_sheet_open());
    answer(confirmation(ready), false);
    pump(300);

    EXPECT_TRUE(harness.window->isVisible());
    EXPECT_EQ(test::read_text(program()), "#!/bin/sh\n");
    EXPECT_EQ(confirmation(ready), nullptr);
}

TEST_F(SelfUpdate, ABuildThatFailsItsChecksumIsRefusedWithItsOwnMessage) {
    // A digest the payload does not have, set before start(). The offer still appears, since the
    // mismatch shows only once the build is downloaded.
    world.wrong_digests["linux"] = std::string(64, 'f');
    App& app = start();
    check_for_updates_async(app, setup(true));
    ASSERT_TRUE(pump_until([&] { return confirmation("3.2.0") != nullptr; }, 5000));
    answer(confirmation("3.2.0"), true);
    EXPECT_TRUE(pump_until([&] { return overlay_text() == app.trans("update_verify_failed"); }, 10000))
        << overlay_text();
    EXPECT_EQ(confirmation(app.trans("update_ready_message")), nullptr);
}

TEST_F(SelfUpdate, APackageInstallOrAnUnsignedAnswerShowsNothing) {
    world.signature = mirror::UpdateSignature::none;
    App& app = start();
    UpdaterSetup packaged = setup(true);
    packaged.executable = "/usr/bin/queltlauncher";  // apt's, even when root runs it
    check_for_updates_async(app, packaged);
    check_for_updates_async(app, setup(true));
    // Of the two checks just the second may reach the server. Waiting for its signature request
    // makes sure the answer was being fetched, so the empty window below does not come from
    // looking too early.
    ASSERT_TRUE(pump_until([&] { return harness.server.request_count(world.path + ".sig") == 1; }, 5000));
    pump(500);
    EXPECT_EQ(harness.server.request_count(world.path), 1u) << "the package install asked the server";
    EXPECT_TRUE(harness.window->findChildren<ConfirmDialog*>().isEmpty());
    EXPECT_TRUE(harness.alerts.empty());
}

TEST_F(SelfUpdate, NoNewerVersionOrNoServerShowsNothing) {
    world.version = "3.1.5";
    App& app = start();
    check_for_updates_async(app, setup(true));
    UpdaterSetup unreachable = setup(true);
    unreachable.check_url = "http://127.0.0.1:1/launcher_update";
    check_for_updates_async(app, unreachable);
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time has to
    // pass before the absence means something.
    pump(1500);
    EXPECT_TRUE(harness.window->findChildren<ConfirmDialog*>().isEmpty());
    EXPECT_TRUE(harness.alerts.empty());
    EXPECT_FALSE(harness.window->progressbar().is_sheet_open());
}

}  // namespace
}  // namespace quelt
