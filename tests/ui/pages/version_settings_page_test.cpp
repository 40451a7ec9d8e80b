/*
 * Opens the settings page of a version in a real window, edits its fields as a player would and
 * checks what reaches the catalogue. A record travels from the start catalogue into the widgets,
 * and back into the core's versions when the centre button of the footer is pressed. The harness
 * has to be started before a page is opened, and lists, alerts and page changes may arrive later,
 * so the tests pump the event loop before they look. One test saves everything, one shows that a
 * bad port or an unknown key saves nothing, and one measures the layout.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "../app_harness.h"
#include "base/crypto/digest.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "pages/version_settings/version_settings_page.h"
#include "pages/versions/versions_page.h"
#include "ui/kit/dropdown_box.h"
#include "ui/kit/form_section.h"
#include "ui/kit/text_field.h"
#include "ui/shell/footer.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;
namespace stdfs = std::filesystem;

// A deliberately awkward record: -Xmx appears twice, units come in both cases and as a fraction,
// the loader is not installed, and homePinned is an option the page has no field for.
const json CATALOGUE = {
    {"modded",
     {{"name", "Modded"}, {"client", "Fabric"}, {"version", "1.20.1"}, {"loader", "fabric-loader-0.15.11-1.20.1"},
      {"options",
       {{"jvmArguments", {"-Xmx2048M", "-Xms512m", "-XX:+UseG1GC", "-Xmx2.5G"}},
        {"executablePath", "/opt/custom/bin/java"},
        {"server", {{"host", "play.example"}, {"port", 25570}}},
        {"homePinned", true}}}}},
};

// Gives null if another page is showing. A key without a record still leads to this page, which
// then reports the problem itself.
VersionSettingsPage* open_settings(AppHarness& harness, const std::string& key) {
    harness.app->open_page({PageId::VersionSettings, key});
    return qobject_cast<VersionSettingsPage*>(harness.window->current_page());
}

// Reads every field first, then changes some and leaves others, so the stored record shows both
// what was edited and what must survive a save untouched.
TEST(VersionSettingsPage, ShowsTheRecordAndSavesEveryFieldBack) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    // One installed launch version besides the record's own (which is not installed).
    test::write_text(harness.base.path() / "minecraft" / "versions" / "1.20.1" / "1.20.1.json",
                     R"({"id": "1.20.1", "type": "release", "releaseTime": "2023-06-12T13:25:51+00:00"})");
    harness.start();
    auto* page = open_settings(harness, "modded");
    ASSERT_NE(page, nullptr);
    // The installed versions may be listed after the page opens. findData gives -1 until the entry
    // is there.
    ASSERT_TRUE(pump_until([&] { return page->loaders_select()->findData(QStringLiteral("1.20.1")) >= 0; }));
    // The record's own loader stays selected although it is not installed; otherwise a save would
    // silently switch the version to another one.
    EXPECT_EQ(page->loaders_select()->currentData().toString(), "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(page->java_select()->currentData().toString(), "/opt/custom/bin/java");
    // The fields hold whole gigabytes: 2048M shows as 2, and 512m, being half a gigabyte, shows as
    // 1.
    EXPECT_EQ(page->max_ram()->value(), "2");
    EXPECT_EQ(page->min_ram()->value(), "1");
    // All the memory flags, the duplicate -Xmx included, are kept out of the free text, so they
    // cannot be saved a second time beside the fields.
    EXPECT_EQ(page->custom_args()->toPlainText(), "-XX:+UseG1GC");
    EXPECT_EQ(page->server_host()->value(), "play.example");
    EXPECT_EQ(page->server_port()->value(), "25570");
    // The record says nothing about a GPU mode, so this is the page's default.
    EXPECT_EQ(page->gpu_mode_select()->currentData().toString(), "dgpu");

    page->name_field()->set_value("Modded Renamed");
    page->max_ram()->set_value("6");
    page->jvm_preset_select()->setCurrentIndex(page->jvm_preset_select()->findData(QStringLiteral("performance")));
    page->gpu_mode_select()->setCurrentIndex(page->gpu_mode_select()->findData(QStringLiteral("igpu")));
    page->server_port()->set_value("");
    page->java_select()->setCurrentIndex(page->java_select()->findData(QStringLiteral("/usr/bin/java")));
    // Not an image on purpose: the bytes are stored as they are. The picker's result is passed in
    // directly, so no file dialog has to open.
    const auto picture = harness.base.path() / "icon.png";
    test::write_text(picture, "not really a png");
    page->on_file_picker_result(QString::fromStdString(picture.string()));
    ASSERT_TRUE(harness.click_footer_centre());

    // Saving leads back to the list, so `page` is not used from here on.
    ASSERT_TRUE(pump_until([&] { return qobject_cast<VersionsPage*>(harness.window->current_page()) != nullptr; }));
    EXPECT_TRUE(pump_until([&] { return harness.alerted("Version settings saved."); }));
    const auto stored = harness.app->core().versions().get("modded");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Modded Renamed");
    // Only the shown name changes; the id stays, as it is also the key the record is found by.
    EXPECT_EQ(stored->version_id, "modded");
    // The 6 typed above gives -Xmx6G. The untouched minimum was shown as 1, so the old 512m is
    // written back as -Xms1G. The player's own flag follows once, then the flags that the preset
    // adds.
    EXPECT_EQ(stored->options["jvmArguments"],
              json({"-Xmx6G", "-Xms1G", "-XX:+UseG1GC", "-XX:+UseStringDeduplication", "-XX:MaxGCPauseMillis=80",
                    "-XX:+ParallelRefProcEnabled"}));
    // Clearing the port removes its key; it is not stored as an empty text or a zero.
    EXPECT_EQ(stored->options["server"], json({{"host", "play.example"}}));
    EXPECT_EQ(stored->options["gpuMode"], "igpu");
    EXPECT_EQ(stored->options["executablePath"], "/usr/bin/java");
    EXPECT_EQ(stored->options["homePinned"], true);  // what the page does not show stays
    EXPECT_EQ(stored->loader, "fabric-loader-0.15.11-1.20.1");
    // The picture lives inside the record as base64 text, not as a path to the file.
    EXPECT_EQ(stored->image, crypto::base64_encode("not really a png"));
}

// Two ways to leave the catalogue alone: a refused save, which stays on the page, and a page
// without a record, whose centre button only leads back.
TEST(VersionSettingsPage, AnInvalidPortWritesNothingAndAnUnknownKeyLeadsBack) {
    AppHarness harness(json{{"lang", "en_US"}}, CATALOGUE);
    harness.start();
    // Read after the start, so anything written while starting does not count as a change.
    const std::string before = test::read_text(harness.base.path() / "minecraft" / "versions.json");
    auto* page = open_settings(harness, "modded");
    // A valid change goes along with the bad port, which is above the highest possible 65535, to
    // show that a save is all or nothing.
    page->name_field()->set_value("Changed");
    page->server_port()->set_value("70000");
    ASSERT_TRUE(harness.click_footer_centre());
    ASSERT_TRUE(pump_until([&] { return harness.alerted("Invalid port"); }));
    EXPECT_EQ(harness.window->current_page(), page);
    EXPECT_EQ(test::read_text(harness.base.path() / "minecraft" / "versions.json"), before);

    auto* missing = open_settings(harness, "gone");
    ASSERT_NE(missing, nullptr);
    ASSERT_TRUE(pump_until([&] { return harness.alerted("Version not found."); }));
    ASSERT_TRUE(harness.click_footer_centre());
    EXPECT_NE(qobject_cast<VersionsPage*>(harness.window->current_page()), nullptr);
}

// On a 12-column grid: Java, each memory field and the GPU mode take 4 columns on a wide window,
// the server host 8 and its port 4; a narrower window takes the medium spans. A long Java path
// is shortened in its field and nothing runs off to the right.
TEST(VersionSettingsPage, FieldsTakeTheirColumnsAndFitTheWindowSideways) {
    // A copy, because the shared catalogue is constant and the other tests rely on its short path.
    json catalogue = CATALOGUE;
    const std::string long_java = "/opt/" + std::string(150, 'j') + "/bin/java";
    catalogue["modded"]["options"]["executablePath"] = long_java;
    AppHarness harness(json{{"lang", "en_US"}}, catalogue);
    harness.start();
    auto* page = open_settings(harness, "modded");
    ASSERT_NE(page, nullptr);
    auto* scroll = page->findChild<QScrollArea*>("version_settings_scroll");
    ASSERT_NE(scroll, nullptr);
    // A field's outer box with the columns it takes on a narrow, a medium and a wide grid.
    struct Field {
        QWidget* box;
        ColumnSpan span;
    };
    // The dropdowns sit inside a box of their own, so their parent is measured; the text fields
    // are that box themselves.
    const Field fields[] = {{page->java_select()->parentWidget(), {12, 6, 4}}, {page->min_ram(), {12, 6, 4}},
                            {page->max_ram(), {12, 6, 4}},     {page->gpu_mode_select()->parentWidget(), {12, 6, 4}},
                            {page->server_host(), {12, 8, 8}}, {page->server_port(), {12, 4, 4}}};
    for (const QSize size : {QSize(1280, 720), QSize(1024, 600)}) {
        SCOPED_TRACE(size.width());
        harness.window->resize(size);
        // Sizes are right only after the layout has run, which needs the event loop.
        test::pump(100);
        // A window that could not shrink this far would make the checks below measure another
        // width.
        ASSERT_EQ(harness.window->width(), size.width());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        for (const auto& [box, span] : fields) {
            // Two levels up: the box lies in a cell, and the cell in the grid.
            auto* grid = box->parentWidget()->parentWidget();
            const int columns = ResponsiveGrid::span_at(span, grid->width());
            // Twelve columns have eleven gaps of 16 pixels. A grid 1000 wide leaves 824, about
            // 68.7 a column; a field over 4 columns also covers 3 gaps, so it is about 322.7 wide.
            // The tolerance of 2 absorbs rounding to whole pixels.
            const double column = (grid->width() - 11 * 16) / 12.0;
            EXPECT_NEAR(box->width(), columns * column + (columns - 1) * 16, 2) << box->objectName().toStdString();
            EXPECT_LE(box->mapTo(scroll->viewport(), QPoint(box->width(), 0)).x(), scroll->viewport()->width());
        }
        // The window is wide enough for the large spans at 1280 and the medium ones at 1024.
        const int grid_width = page->java_select()->parentWidget()->parentWidget()->parentWidget()->width();
        // The loop takes its expected spans from span_at itself, so a wrong breakpoint would agree
        // with itself there. This pins the actual numbers.
        EXPECT_EQ(ResponsiveGrid::span_at({12, 6, 4}, grid_width), size.width() == 1280 ? 4 : 6);
    }
    auto* java = qobject_cast<DropdownBox*>(page->java_select());
    ASSERT_NE(java, nullptr);
    // The full path remains the value, and only the drawn text is shortened. It keeps its end,
    // where the program's name is, and the tooltip is there for the rest.
    EXPECT_EQ(java->currentText().toStdString(), long_java);
    EXPECT_LT(java->shown_text().size(), java->currentText().size());
    EXPECT_TRUE(java->shown_text().endsWith(QStringLiteral("/bin/java")));
    EXPECT_FALSE(java->toolTip().isEmpty());
}

}  // namespace
}  // namespace quelt
