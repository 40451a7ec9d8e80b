// Shows the modpacks page, its two dialogs and the three tabs of the mods manager on a local
// mirror and saves pictures of them into a folder:
//   quelt_mods_screenshots OUTPUT_FOLDER [LANGUAGE]
// In LANGUAGE (en_US unless named), for a window of 1280x720 and one of 1024x600:
// modpacks, modpack_install and mods_browser, each as <name>_<language>_<width>x<height>.png;
// at 1280x720 in English also curseforge_import.png, mods_installed.png and mods_resourcepacks.png.
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "engine/catalogue/versions.h"
#include "loopback_server.h"
#include "mod_world.h"
#include "pack_world.h"
#include "pages/modpacks/curseforge_import_modal.h"
#include "pages/modpacks/modpack_install_modal.h"
#include "pages/modpacks/modpacks_page.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mods_manager_page.h"
#include "shot_support.h"
#include "pages/modpacks/hit_list_model.h"
#include "ui/icons.h"
#include "ui/theme/theme.h"
#include "zip_builder.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;
using quelt::shots::write_file;

// A player's own mods: some from the mirror (one with an update waiting), some from elsewhere.
void fill_game_folder(const fs::path& game, const mirror::PackWorld& world) {
    // copy_file() does not create missing folders, so this one must exist first.
    fs::create_directories(game / "mods");
    // The name on the mirror, then the name in the player's folder. The updatable mod is stored
    // with a hyphen where the mirror has an underscore, so the two names differ.
    for (const auto& [served, as] : std::vector<std::pair<std::string, std::string>>{
             {"quelt-alpha-1.0.0.jar", "quelt-alpha-1.0.0.jar"},
             {"quelt_updatable-1.0.0.jar", "quelt-updatable-1.0.0.jar"},
             {"quelt-library-2.0.0.jar", "quelt-library-2.0.0.jar"}}) {
        // at() throws for a jar the mirror did not build; an existing copy is replaced.
        fs::copy_file(world.mod_jars.at(served).file, game / "mods" / as, fs::copy_options::overwrite_existing);
    }
    const std::string forge_toml =
        "modLoader=\"javafml\"\nloaderVersion=\"[47,)\"\nlicense=\"MIT\"\n[[mods]]\nmodId=\"stonecutter_plus\"\n"
        "version=\"2.3.1\"\ndisplayName=\"Stonecutter Plus\"\ndescription=\"More recipes for the stonecutter.\"\n";
    write_file(game / "mods" / "stonecutter-plus-2.3.1.jar", mirror::make_zip({{"META-INF/mods.toml", forge_toml}}));
    // The ending after ".jar" marks a mod that is switched off.
    write_file(game / "mods" / "old-minimap-0.9.jar.disabled",
               mirror::make_zip({{"fabric.mod.json", R"({"id": "old_minimap", "name": "Old Minimap", "version": "0.9",
                   "description": "A small map in the corner of the screen, kept here for the old worlds of this version."})"}}));
    write_file(game / "resourcepacks" / "Faithful 32x" / "pack.mcmeta", "{\"pack\": {\"pack_format\": 15}}");
    write_file(game / "resourcepacks" / "Faithful 32x" / "pack.png", std::string(40000, 'p'));
    // Not a real archive, just bytes under a zip's name: the list has a name and a size of 180000
    // bytes to show, but no pack description to read.
    write_file(game / "resourcepacks" / "Clear Glass.zip", std::string(180000, 'z'));
    write_file(game / "resourcepacks" / "Dark UI.zip.disabled", std::string(90000, 'd'));
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_mods_screenshots");
    if (!run.ok()) return 2;
    const fs::path world_dir = run.work() / "world";
    fs::create_directories(world_dir);

    mirror::LoopbackServer server;
    server.serve_directory("/", world_dir);
    mirror::PackWorld world;
    // The routes get `world` before it is filled: its contents need the address of the started
    // server and are assigned into the same object afterwards. It must stay in place until the
    // server stops.
    mirror::add_pack_routes(server, world);
    server.start();
    world = mirror::build_pack_world(world_dir, server.base_url());
    // Adds to the finished pack world; done earlier, the assignment above would wipe it out.
    mirror::add_mod_world(world);
    // Only the addresses named in the overrides change; the others keep their present values.
    Endpoints pointed = endpoints();
    pointed.apply(world.endpoint_overrides);
    set_endpoints(pointed);

    const std::string language = argc > 2 ? argv[2] : "en_US";
    run.use_player_settings({{"lang", language}});
    const fs::path game = run.minecraft() / "games" / "fabric-tech";
    fill_game_folder(game, world);
    // The path leads the one catalogue entry to the folder filled above, and the loader makes it a
    // Fabric version.
    run.write_catalogue({{"Fabric Tech", "Fabric", "1.20.1"}}, [&game](json& catalogue) {
        catalogue["Fabric Tech"]["loader"] = "fabric-loader-0.14.21-1.20.1";
        catalogue["Fabric Tech"]["path"] = game.string();
    });

    QApplication application(argc, argv);
    shots::prepare(application);

    bool ok = true;
    // Each size gets its own texts, window and app, destroyed at the end of the round, so no page
    // or dialog carries over. The mirror, settings and game folder are shared by both rounds.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 600}}) {
        const bool first = width == 1280;
        // The whole language code is compared, so "en_GB" gets no extras although its files also
        // carry "_en". A run in en_US saves nine pictures, six in the first round and three in the
        // second; another language saves six.
        const bool extras = first && language == "en_US";
        // For example "_en_1280x720.png".
        const std::string suffix = "_" + language.substr(0, 2) + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        auto named = [&](const char* name) { return run.out((name + suffix).c_str()); };
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        window.move(0, 0);
        window.show();
        // The window takes a fixed size fitted to the screen; this stands for a small screen.
        window.setFixedSize(width, height);
        settle(200);

        window.show(PageRequest{PageId::Modpacks, {}});
        auto* modpacks = qobject_cast<ModpacksPage*>(window.current_page());
        // Waits for the first row of results, at most 300 × 20 ms = 6 s; the cards' pictures need
        // the further wait below.
        for (int i = 0; i < 300 && modpacks->model()->rowCount() == 0; ++i) settle(20);
        settle(800);  // the pictures of the cards on show
        ok = save(window, named("modpacks")) && ok;

        // The pack is opened by the mirror's slug, so its details come from the local server. If
        // no dialog is returned the wait ends at once and the picture shows the page alone.
        auto* modal = ModpackInstallModal::open(app, world.modrinth_pack_slug, "Quelt Test Pack", &window);
        for (int i = 0; i < 300 && modal && !modal->loaded(); ++i) settle(20);
        settle(300);
        ok = save(window, named("modpack_install")) && ok;
        // Closed before the next step, or it would lie over the import dialog or the mods manager.
        close_dialogs();
        settle(100);

        if (extras) {
            auto* import = CurseForgeImportModal::open(app, &window);
            // Hands the mirror's zip straight to the dialog, with no file picker to operate.
            if (import) import->choose_file(QString::fromStdString(world.curseforge_zip.string()));
            settle(600);
            ok = save(window, run.out("curseforge_import.png")) && ok;
            close_dialogs();
            settle(100);
        }

        // The catalogue holds a single version, so the first one is the version with the filled
        // folder.
        const std::string key = app.core().versions().all().at(0).version_id;
        window.show(PageRequest{PageId::Mods, key});
        auto* mods = qobject_cast<ModsManagerPage*>(window.current_page());
        settle(2500);  // the listing, then the update check
        // Without extras `ok` is left alone; the page is still opened and waited for, as the
        // browser tab below is part of it.
        if (extras) ok = save(window, run.out("mods_installed.png")) && ok;

        // Tab 1 searches for mods on the mirror. The wait ends when the paging offset is set, or
        // after 300 × 20 ms = 6 s, and the pause after it leaves time for the cards to be drawn.
        mods->switch_tab(1);
        for (int i = 0; i < 300 && !mods->browser_tab()->paging().offset(); ++i) settle(20);
        settle(800);
        ok = save(window, named("mods_browser")) && ok;

        if (extras) {
            // Tab 2 lists the folder, the zip and the disabled pack written by fill_game_folder().
            mods->switch_tab(2);
            settle(600);
            ok = save(window, run.out("mods_resourcepacks.png")) && ok;
        }
    }
    // Reached after both rounds, when neither app is left to ask the mirror for anything.
    server.stop();
    // One failed picture is enough for 1, but the remaining ones are still taken.
    return ok ? 0 : 1;
}
