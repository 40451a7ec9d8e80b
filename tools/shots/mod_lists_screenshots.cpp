// Shows the mods manager's painted lists on a local mirror in one language and saves pictures
// of them into a folder:
//   quelt_mod_lists_screenshots OUTPUT_FOLDER [LANGUAGE]
// mod_list_<language>.png (a mod with an update waiting, a disabled one, a small and a big file),
// mod_list_empty_<language>.png (an empty resource pack list that says what to do) and
// shader_packs_<language>.png; LANGUAGE is en_US (the default) or uk_UA.
#include <QApplication>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "loopback_server.h"
#include "mod_world.h"
#include "pack_world.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/mods/mods_manager_page.h"
#include "pages/mods/resource_packs_tab.h"
#include "shot_support.h"
#include "ui/kit/card_list.h"
#include "zip_builder.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::save;
using quelt::shots::settle;
using quelt::shots::write_file;

// Fills the game folder that the catalogue entry points to. No "resourcepacks" folder is made
// here, because the second picture needs that list empty.
void fill_game_folder(const fs::path& game, const mirror::PackWorld& world) {
    fs::create_directories(game / "mods");
    // Each pair is the name on the mirror and the name in the game folder. at() throws if the
    // mirror built no such jar, so a changed name ends the run instead of leaving a row out.
    for (const auto& [served, as] : std::vector<std::pair<std::string, std::string>>{
             {"quelt-alpha-1.0.0.jar", "quelt-alpha-1.0.0.jar"},
             {"quelt_updatable-1.0.0.jar", "quelt_updatable-1.0.0.jar"},
             {"quelt-library-1.0.0.jar", "quelt-library-1.0.0.jar"}}) {
        fs::copy_file(world.mod_jars.at(served).file, game / "mods" / as, fs::copy_options::overwrite_existing);
    }
    // A Forge mod describes itself in META-INF/mods.toml, while the jars below carry a Fabric
    // description in fabric.mod.json. Both kinds sit in one list.
    const std::string forge_toml =
        "modLoader=\"javafml\"\nloaderVersion=\"[47,)\"\nlicense=\"MIT\"\n[[mods]]\nmodId=\"stonecutter_plus\"\n"
        "version=\"2.3.1\"\ndisplayName=\"Stonecutter Plus\"\ndescription=\"More recipes for the stonecutter.\"\n";
    write_file(game / "mods" / "stonecutter-plus-2.3.1.jar", mirror::make_zip({{"META-INF/mods.toml", forge_toml}}));
    // The ".disabled" ending after ".jar" is what marks this mod as switched off.
    write_file(game / "mods" / "old-minimap-0.9.jar.disabled",
               mirror::make_zip({{"fabric.mod.json", R"({"id": "old_minimap", "name": "Old Minimap", "version": "0.9",
                   "description": "A small map in the corner of the screen, kept here for the old worlds of this version."})"}}));
    write_file(game / "mods" / "big-world-gen-1.4.jar",
               mirror::make_zip({{"fabric.mod.json", R"({"id": "big_world_gen", "name": "Big World Gen", "version": "1.4",
                   "description": "New lands, heavy files."})"}, {"data.bin", std::string(3 << 20, 'b')}}));
    // Plain bytes under a zip's name, so the size on disk is exactly 2 << 20 = 2097152 bytes, or 2
    // MiB. With the disabled file and the folder below this makes three shader packs, the number
    // main() waits for.
    write_file(game / "shaderpacks" / "Soft Light v2.zip", std::string(2 << 20, 's'));
    write_file(game / "shaderpacks" / "Night Glow.zip.disabled", std::string(700000, 'n'));
    write_file(game / "shaderpacks" / "Plain Shadows" / "shaders" / "final.fsh", std::string(24000, 'f'));
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_mod_lists_screenshots");
    if (!run.ok()) return 2;
    const std::string language = argc > 2 ? argv[2] : "en_US";
    // "uk_UA" gives "_uk.png".
    const std::string suffix = "_" + language.substr(0, 2) + ".png";
    const fs::path world_dir = run.work() / "world";
    fs::create_directories(world_dir);

    mirror::LoopbackServer server;
    server.serve_directory("/", world_dir);
    mirror::PackWorld world;
    // The routes are given `world` while it is still empty. Its contents are built from the
    // server's address after start() and assigned into this same object, which therefore has to
    // stay in place while the server runs.
    mirror::add_pack_routes(server, world);
    server.start();
    world = mirror::build_pack_world(world_dir, server.base_url());
    // Must follow build_pack_world(), whose assignment would replace whatever had been added to
    // `world` before it.
    mirror::add_mod_world(world);
    // Starts from the present endpoints, so an address the mirror does not override keeps its
    // value.
    Endpoints pointed = endpoints();
    pointed.apply(world.endpoint_overrides);
    set_endpoints(pointed);

    run.use_player_settings({{"lang", language}});
    const fs::path game = run.minecraft() / "games" / "fabric-tech";
    fill_game_folder(game, world);
    // The loader marks the version as a Fabric one, and the path ties it to the folder filled
    // above.
    run.write_catalogue({{"Fabric Tech", "Fabric", "1.20.1"}}, [&game](json& catalogue) {
        catalogue["Fabric Tech"]["loader"] = "fabric-loader-0.14.21-1.20.1";
        catalogue["Fabric Tech"]["path"] = game.string();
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

        window.show(PageRequest{PageId::Mods, app.core().versions().all().at(0).version_id});
        auto* mods = qobject_cast<ModsManagerPage*>(window.current_page());
        InstalledModsTab* installed = mods->installed_tab();
        // The listing, then the update check, which shows "update all".
        for (int i = 0; i < 400 && installed->update_all_button()->isHidden(); ++i) settle(20);
        // The wait above gives up after 400 × 20 ms = 8 s without changing `ok`, so the picture is
        // taken even if "update all" has not appeared.
        settle(400);
        ok = save(window, run.out(("mod_list" + suffix).c_str())) && ok;

        // Tab 2 is the resource packs. Its notice is the sign that the listing has finished and
        // found nothing.
        mods->switch_tab(2);
        for (int i = 0; i < 200 && !mods->packs_tab()->panel()->showing_notice(); ++i) settle(20);
        settle(300);
        ok = save(window, run.out(("mod_list_empty" + suffix).c_str())) && ok;

        mods->switch_tab(3);
        // Tab 3 is ready when its three packs, two files and one folder, have rows; after 200 × 20
        // ms = 4 s the picture is taken anyway.
        for (int i = 0; i < 200 && mods->shaders_tab()->list()->cards()->rows().size() < 3; ++i) settle(20);
        settle(300);
        ok = save(window, run.out(("shader_packs" + suffix).c_str())) && ok;
    }
    // Stopped after the block above, when the app and window that use the mirror are gone.
    server.stop();
    return ok ? 0 : 1;
}
