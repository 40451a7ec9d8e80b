// Moving versions between launchers from the window: a version exported from its row and
// installed again from the pack file on the modpacks page, and another launcher's instances
// imported from the versions page, against the mirror.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <map>
#include <set>

#include "engine/catalogue/versions.h"
#include "engine/packs/archive_member.h"
#include "engine/session/app_core.h"
#include "mirror_fixture.h"
#include "pages/transfer/file_import_modal.h"
#include "pages/transfer/version_export_modal.h"
#include "pages/versions/versions_page.h"
#include "versions_page_driver.h"
#include "support/file_tree.h"
#include "ui/kit/text_field.h"
#include "ui/shell/alert_dialogs.h"
#include "zip_builder.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
using test::SharedMirror;
using test::click;
using test::files_below;
using test::open_dialog;
using test::open_versions;
using test::row_action;
namespace stdfs = std::filesystem;

// Waits for the dialog's verdict on a chosen source.
bool choose(FileImportModal* modal, const stdfs::path& source) {
    // Empty until the signal arrives, so a missing answer can be told apart from a refusal. If
    // none comes in ten seconds, the wait records a failure and the source then counts as refused.
    std::optional<bool> verdict;
    // Connected before the source is handed over, because a verdict given during that very call
    // would otherwise be missed.
    auto connection = QObject::connect(modal, &FileImportModal::source_checked, [&](bool valid) { verdict = valid; });
    modal->choose_source(QString::fromStdString(source.string()));
    EXPECT_TRUE(pump_until([&] { return verdict.has_value(); }, 10000)) << source;
    // The slot writes to a local of this function and the modal outlives the call, so a later
    // verdict would write to a dead variable if the connection stayed.
    QObject::disconnect(connection);
    return verdict.value_or(false);
}

// A round trip: one version is exported, its pack is installed under a second name in the same
// launcher, and the two game folders are compared. Both versions exist side by side at the end,
// which is why the import needs another name.
TEST(TransferPages, AnExportedVersionInstallsFromTheModpacksPageToTheSameFiles) {
    // The record is built from the Fabric entry that the mirror itself serves, so installing the
    // pack later can find exactly this loader version.
    const auto& fabric = SharedMirror::get().world().loaders.fabric_pinned;
    const json catalogue = {{"modded",
                             {{"name", "Modded"}, {"client", "Fabric"}, {"version", fabric.game_version},
                              {"loader", fabric.launch_id}, {"loader_version", fabric.loader_version},
                              {"path", "games/modded"}}}};
    AppHarness harness(json{{"lang", "en_US"}}, catalogue);
    harness.start();
    SharedMirror::point(harness);
    const auto source = harness.base.path() / "minecraft" / "games" / "modded";
    // A real zip holding only a fabric.mod.json, made here and not taken from the mirror, so the
    // mods folders match at the end only if the pack brings the jar along.
    test::write_text(source / "mods" / "own-mod.jar",
                     mirror::make_zip({{"fabric.mod.json", R"({"schemaVersion":1,"id":"own","version":"1"})"}}));
    test::write_text(source / "config" / "quelt" / "settings.toml", "speed = 3\n");
    test::write_text(source / "options.txt", "renderDistance:12\n");
    // The world should travel because its box is ticked below; the log should stay behind
    // regardless.
    test::write_text(source / "saves" / "World" / "level.dat", "a world");
    test::write_text(source / "logs" / "latest.log", "log");

    auto* page = open_versions(harness);
    row_action(page, "modded", "action_export")->click();
    auto* modal = open_dialog<VersionExportModal>(harness);
    ASSERT_NE(modal, nullptr);
    // The home folder, unless this process exported before.
    EXPECT_TRUE(modal->target().endsWith(QStringLiteral("/Modded.mrpack"))) << modal->target().toStdString();
    // A file of the player's at the chosen place is replaced only after a yes.
    const auto pack = harness.base.path() / "out" / "modded.mrpack";
    // Known text in the target file, so that an overwrite without consent shows up as a changed
    // content.
    test::write_text(pack, "mine");
    modal->choose_target(QString::fromStdString(pack.string()));
    modal->worlds_box()->setChecked(true);
    click(modal, "export_confirm");
    auto* confirm = open_dialog<ConfirmDialog>(harness);
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirm_no");
    // The condition is never true, so this simply runs the event loop for 200 ms. An export
    // started in spite of the "no" gets time to touch the file before it is read.
    pump_until([] { return false; }, 200);
    EXPECT_EQ(test::read_text(pack), "mine");
    // Saying no ends only the question. The export dialog must still be there, since the next
    // press goes to the same modal with its target and ticked box.
    ASSERT_TRUE(modal->isVisible());
    click(modal, "export_confirm");
    // Looked up again because each press of export_confirm asks anew; the earlier pointer belongs
    // to a question already answered.
    confirm = open_dialog<ConfirmDialog>(harness);
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirm_yes");
    // The alert alone is not enough: the session must be over too, or the dialogs opened next
    // could meet an export that still counts as running.
    ASSERT_TRUE(pump_until([&] {
        return harness.alerted("Exported to " + pack.string()) && !harness.app->core().is_install_session();
    }, 30000));
    const auto members = packs::archive_member_names(pack);
    // Only presence matters here, so the member list becomes a set that can be asked by name,
    // whatever order the archive has.
    const std::set<std::string> names(members.begin(), members.end());
    EXPECT_TRUE(names.count("modrinth.index.json"));
    EXPECT_TRUE(names.count("overrides/saves/World/level.dat"));
    EXPECT_FALSE(names.count("overrides/logs/latest.log"));
    // The next export is proposed in the folder just used.
    page = open_versions(harness);
    row_action(page, "modded", "action_export")->click();
    modal = open_dialog<VersionExportModal>(harness);
    ASSERT_NE(modal, nullptr);
    // Only the folder is remembered. The pack was saved as out/modded.mrpack, yet the proposal is
    // out/Modded.mrpack, with the file name again made from the version's name.
    EXPECT_EQ(modal->target().toStdString(), (pack.parent_path() / "Modded.mrpack").string());
    click(modal, "export_close");

    harness.app->open_page({PageId::Modpacks});
    click(harness.window->current_page(), "import_mrpack");
    auto* import = open_dialog<FileImportModal>(harness);
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(choose(import, pack));
    // The suggestion comes from inside the pack: the file is called modded.mrpack, but the name
    // keeps its capital letter.
    EXPECT_EQ(import->name_field()->value(), "Modded");
    // The pack's own name is taken: the dialog stays for another one.
    click(import, "import_confirm");
    ASSERT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("version_exists", {{"name", "Modded"}})); }));
    ASSERT_TRUE(import->isVisible());
    import->name_field()->set_value("Modded Again");
    click(import, "import_confirm");
    // This is a whole installation from the mirror, hence the long limit. The record and the end
    // of the session are both awaited, so the files are complete when they are compared.
    ASSERT_TRUE(pump_until([&] {
        return harness.app->core().versions().get_by_name("Modded Again").has_value() &&
               !harness.app->core().is_install_session();
    }, 240000)) << ::testing::PrintToString(harness.alerts);
    // Dereferencing is fine only because the wait above has already seen the record.
    const auto record = *harness.app->core().versions().get_by_name("Modded Again");
    EXPECT_EQ(record.client, "Fabric");
    EXPECT_EQ(record.loader_version, fabric.loader_version);
    // The record's path is relative to the minecraft folder and optional; without it this line
    // would have nothing to read.
    const auto target = harness.base.path() / "minecraft" / stdfs::path(*record.path);
    for (const char* folder : {"mods", "config", "saves"})
        EXPECT_EQ(files_below(target / folder), files_below(source / folder)) << folder;
    EXPECT_EQ(test::read_text(target / "options.txt"), "renderDistance:12\n");
    // The folder itself must be missing, not merely empty, since nothing below logs went into the
    // pack.
    EXPECT_FALSE(stdfs::exists(target / "logs"));
    EXPECT_TRUE(pump_until([&] { return harness.alerted("Modpack Modded Again installed."); }));
}

// Builds the component list of an instance with one component left to the caller: a loader that
// can be installed, a loader version nobody publishes, or a jar mod.
json mmc_pack(const std::string& game, const std::string& uid, const std::string& version) {
    // The intermediary mappings carry the game's version, not the loader's, so `game` is used
    // twice.
    json components = json::array({{{"uid", "net.minecraft"}, {"version", game}, {"important", true}},
                                   {{"uid", "net.fabricmc.intermediary"}, {"version", game}, {"dependencyOnly", true}}});
    components.push_back({{"uid", uid}, {"version", version}});
    return {{"formatVersion", 1}, {"components", components}};
}

// Refused sources come first and the good one last, so the checks for an empty catalogue and an
// empty games folder cover all three failures at once.
TEST(TransferPages, AnInstanceImportsFromTheVersionsPageOnceAndRefusalsLeaveNothing) {
    const auto& fabric = SharedMirror::get().world().loaders.fabric_pinned;
    AppHarness harness(json{{"lang", "en_US"}});
    harness.start();
    SharedMirror::point(harness);
    // The memory limits are in megabytes and turn up again as JVM arguments at the end of the
    // test.
    const std::string cfg = "[General]\nname=Friends' world\nOverrideMemory=true\nMinMemAlloc=512\nMaxMemAlloc=4096\n";
    // Shared by the hostile and the good archive, so the first can be refused only for its member
    // path.
    const std::string good = mmc_pack(fabric.game_version, "net.fabricmc.fabric-loader", fabric.loader_version).dump();
    const auto zips = harness.base.path() / "zips";
    // From .minecraft two steps up lead one level above the archive's root. The harmless ok.txt
    // beside it shows that one such member refuses the whole archive.
    mirror::write_zip(zips / "hostile.zip", {{"instance.cfg", cfg}, {"mmc-pack.json", good},
                                             {".minecraft/../../escaped.txt", "out"}, {".minecraft/ok.txt", "in"}});
    mirror::write_zip(zips / "jarred.zip", {{"instance.cfg", cfg},
                                            {"mmc-pack.json", mmc_pack(fabric.game_version, "org.multimc.jarmod.5f1c", "1").dump()}});
    mirror::write_zip(zips / "unpublished.zip",
                      {{"instance.cfg", cfg},
                       {"mmc-pack.json", mmc_pack(fabric.game_version, "net.fabricmc.fabric-loader", "0.0.1").dump()},
                       {".minecraft/ok.txt", "in"}});
    // Everything lies one folder down, under Friends/, so the import has to find the instance's
    // root before it can read or copy anything.
    mirror::write_zip(zips / "friends.zip", {{"Friends/instance.cfg", cfg}, {"Friends/mmc-pack.json", good},
                                             {"Friends/.minecraft/saves/World/level.dat", "our world"}});
    const auto games = harness.base.path() / "minecraft" / "games";

    auto* page = open_versions(harness);
    click(page, "import_instance");
    auto* modal = open_dialog<FileImportModal>(harness);
    ASSERT_NE(modal, nullptr);
    // Refused as soon as it is chosen, and again on Import; the dialog stays open.
    struct Refused {
        const char* zip;
        std::string says;
    };
    for (const Refused& c : {Refused{"hostile.zip", "unsafe member .minecraft/../../escaped.txt"},
                             Refused{"jarred.zip", "a jar mod this launcher cannot install: org.multimc.jarmod.5f1c"}}) {
        const std::string refusal = "This instance cannot be imported: The ";
        // Counts instead of just looking: going from one to two proves that pressing Import
        // refused again, where a plain search would find the first alert. Both texts must match,
        // so the other archive's refusal is not counted.
        auto refusals = [&] {
            return std::count_if(harness.alerts.begin(), harness.alerts.end(), [&](const std::string& shown) {
                return shown.find(refusal) != std::string::npos && shown.find(c.says) != std::string::npos;
            });
        };
        EXPECT_FALSE(choose(modal, zips / c.zip)) << c.zip;
        ASSERT_TRUE(pump_until([&] { return refusals() == 1; })) << c.zip;
        // A name is filled in so that the press on Import is not held up by an empty field.
        modal->name_field()->set_value("Refused");
        click(modal, "import_confirm");
        ASSERT_TRUE(pump_until([&] { return refusals() == 2; })) << c.zip;
        EXPECT_TRUE(modal->isVisible()) << c.zip;
    }
    // A loader version the mirror does not publish is found only by the import itself.
    EXPECT_TRUE(choose(modal, zips / "unpublished.zip"));
    click(modal, "import_confirm");
    // Waiting for the session's end as well lets the import finish before the folders are checked
    // for leftovers.
    ASSERT_TRUE(pump_until([&] {
        return harness.alerted("Fabric 0.0.1 is not available for Minecraft " + fabric.game_version) &&
               !harness.app->core().is_install_session();
    }, 30000));
    EXPECT_TRUE(harness.app->core().versions().all().empty());
    EXPECT_TRUE(files_below(games).empty());
    EXPECT_FALSE(stdfs::exists(harness.base.path() / "escaped.txt"));

    // The same instance twice: the second asks for another name.
    for (int round = 0; round < 2; ++round) {
        page = open_versions(harness);
        click(page, "import_instance");
        modal = open_dialog<FileImportModal>(harness);
        ASSERT_NE(modal, nullptr);
        ASSERT_TRUE(choose(modal, zips / "friends.zip"));
        // Taken from instance.cfg, not from the archive's name or its Friends folder.
        EXPECT_EQ(modal->name_field()->value(), "Friends' world");
        click(modal, "import_confirm");
        // The second round ends in a refusal, so no new page would ever satisfy the wait below.
        if (round == 1) break;
        // A finished import shows a fresh page; the old pointer is only compared, never followed.
        ASSERT_TRUE(pump_until([&] {
            auto* shown = qobject_cast<VersionsPage*>(harness.window->current_page());
            return shown && shown != page && shown->versions().size() == 1 && !harness.app->core().is_install_session();
        }, 240000)) << ::testing::PrintToString(harness.alerts);
    }
    ASSERT_TRUE(pump_until([&] {
        return harness.alerted(harness.app->trans("version_exists", {{"name", "Friends' world"}}));
    }));
    EXPECT_TRUE(modal->isVisible());
    ASSERT_EQ(harness.app->core().versions().all().size(), 1u);
    const auto record = *harness.app->core().versions().get_by_name("Friends' world");
    EXPECT_EQ(record.client, "Fabric");
    EXPECT_EQ(record.loader_version, fabric.loader_version);
    // 512 MB stays -Xms512M, while 4096 MB is a whole 4 GB and becomes -Xmx4G. A missing key
    // yields null, which fails the comparison without throwing.
    EXPECT_EQ(record.options.value("jvmArguments", json()), json::array({"-Xms512M", "-Xmx4G"}));
    // Neither Friends/ nor .minecraft/ is left in the path: the contents of .minecraft become the
    // game folder itself.
    EXPECT_EQ(test::read_text(games / record.version_id / "saves" / "World" / "level.dat"), "our world");
    EXPECT_TRUE(pump_until([&] { return harness.alerted("Instance Friends' world imported."); }));
}

}  // namespace
}  // namespace quelt
