// Shows the versions page, its install and copy dialogs, a version's settings and the launcher
// settings on a local mirror, and saves pictures of them into a folder:
//   quelt_versions_screenshots OUTPUT_FOLDER
// versions.png, versions_install.png, versions_copy.png, version_settings.png, settings.png.
#include <QApplication>
#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "demo_world.h"
#include "pages/versions/version_copy_modal.h"
#include "pages/versions/version_install_modal.h"
#include "pages/versions/versions_page.h"
#include "shot_support.h"
#include "ui/icons.h"
#include "ui/theme/theme.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

// Looks for a visible dialog of the given type among the window's descendants, up to 100 times
// with 20 ms of event loop between, so about two seconds. Returns null if none appears, which the
// callers count as a failed picture.
template <class Dialog>
Dialog* shown_dialog(QWidget& window) {
    for (int i = 0; i < 100; ++i) {
        for (auto* dialog : window.findChildren<Dialog*>())
            if (dialog->isVisible()) return dialog;
        settle(20);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_versions_screenshots");
    if (!run.ok()) return 2;
    mirror::DemoWorldOptions options;
    options.asset_count = 20;
    // The mirror's world lies inside the run's work folder. Because run is declared first, it is
    // destroyed last, and the folder is removed only after the mirror object is gone.
    mirror::DemoMirror demo(run.work() / "world", 0, options);
    demo.start();
    set_endpoints(demo.world().endpoints);

    // This java_versions list replaces the default single entry; the language and the update
    // setting keep their defaults.
    run.use_player_settings({{"default_max_ram_gb", 6},
                             {"java_versions", json::array({json{{"Java 17 (system)", "/usr/lib/jvm/java-17/bin/java"}},
                                                            json{{"Java 21 (runtime)", "/opt/java-21/bin/java"}}})}});
    run.write_catalogue({{"Survival", "Minecraft", "1.20.1"}, {"Fabric Tech", "Fabric", "1.20.1"},
                         {"Quelt Alpha", "QueltCraft", "1.20.1"}, {"Old Times", "Minecraft", "1.12.2"},
                         {"NeoTest", "NeoForge", "1.20.4"}},
                        [](json& catalogue) {
                            // Only this row gets a loader and options, and they are added before
                            // the catalogue is written, so the launcher reads them from the file.
                            catalogue["Fabric Tech"]["loader"] = "fabric-loader-0.15.11-1.20.1";
                            // Lists of key and value pairs become JSON objects here, while the
                            // three plain strings become an array.
                            catalogue["Fabric Tech"]["options"] = {
                                {"jvmArguments", {"-Xmx4G", "-Xms2G", "-XX:+UseG1GC"}},
                                {"server", {{"host", "play.example.org"}, {"port", 25565}}}};
                        });

    QApplication application(argc, argv);
    shots::prepare(application);
    bool ok = true;
    {
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        window.move(0, 0);
        window.show();

        app.open_page({PageId::Versions});
        settle(400);
        ok = save(window, run.out("versions.png")) && ok;

        // Fetched once and used for both dialogs, so no other page may be opened until the copy
        // dialog is done.
        auto* page = qobject_cast<VersionsPage*>(window.current_page());
        page->add_version_btn();
        if (auto* modal = shown_dialog<VersionInstallModal>(window)) {
            // Entries are found by their data, not by the text shown, so the choice does not
            // depend on the labels.
            modal->type_select()->setCurrentIndex(modal->type_select()->findData(QStringLiteral("fabric")));
            auto* games = modal->version_select();
            // The list may fill after the type is chosen. findData gives -1 until 1.20.1 is there,
            // and the wait gives up after about two seconds.
            for (int i = 0; i < 100 && games->findData(QStringLiteral("1.20.1")) < 0; ++i) settle(20);
            games->setCurrentIndex(games->findData(QStringLiteral("1.20.1")));
            // The loader list is awaited only after a game version is chosen; without this wait
            // the picture could show it empty.
            for (int i = 0; i < 100 && modal->loader_version_select()->count() == 0; ++i) settle(20);
            settle(200);
            ok = save(window, run.out("versions_install.png")) && ok;
        } else {
            ok = false;
        }
        close_dialogs();
        settle(100);

        // Takes the third entry in the page's own order, so the page must list at least three
        // versions.
        page->copy_version(page->versions().at(2));
        if (shown_dialog<VersionCopyModal>(window)) {
            settle(200);
            ok = save(window, run.out("versions_copy.png")) && ok;
        } else {
            ok = false;
        }
        close_dialogs();

        // The page is opened by the id fabric_tech, not by the catalogue name, and shows the
        // version given JVM arguments and a server above.
        app.open_page({PageId::VersionSettings, "fabric_tech"});
        settle(500);
        ok = save(window, run.out("version_settings.png")) && ok;

        app.open_page({PageId::Settings});
        settle(400);
        ok = save(window, run.out("settings.png")) && ok;
    }
    // Stopped only after the block has destroyed the window and the App, which use the mirror's
    // endpoints.
    demo.stop();
    return ok ? 0 : 1;
}
