// Shows the home page on a local mirror and saves pictures of it into a folder:
//   quelt_home_screenshots OUTPUT_FOLDER
// home.png (local versions and the pack server's packs), home_install.png (the overlay while a
// pack installs from the mirror), home_warning.png and home_confirm.png.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "shot_support.h"
#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "engine/catalogue/versions.h"
#include "engine/settings/profiles.h"
#include "game_world.h"
#include "loader_world.h"
#include "loopback_server.h"
#include "ui/theme/theme.h"
#include "pack_world.h"
#include "pages/home_page.h"
#include "pages/pack_placeholders.h"
#include "ui/card/card_grid.h"
#include "ui/icons.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_home_screenshots");
    if (!run.ok()) return 2;
    const fs::path world = run.work() / "world";
    fs::create_directories(world);

    // The whole remote world on loopback: game, loaders and the pack server.
    mirror::LoopbackServer server;
    server.serve_directory("/", world);
    mirror::serve_loader_meta(server, world);
    mirror::PackWorld packs;
    mirror::add_pack_routes(server, packs);
    server.start();
    mirror::GameWorldOptions game_options;
    game_options.version_id = "1.20.1";
    game_options.asset_count = 40;
    auto game = mirror::build_game_world(world, server.base_url(), game_options);
    auto loaders = mirror::build_loader_world(world, server.base_url());
    mirror::PackWorldOptions pack_options;
    pack_options.game_version = game.version_id;
    pack_options.fabric_loader_version = loaders.fabric_pinned.loader_version;
    packs = mirror::build_pack_world(world, server.base_url(), pack_options);
    Endpoints pointed = endpoints();
    pointed.apply(game.endpoint_overrides);
    pointed.apply(loaders.endpoint_overrides);
    pointed.apply(packs.endpoint_overrides);
    set_endpoints(pointed);

    // A player with a few versions of their own, in English.
    run.use_player_settings();
    const json catalogue = run.write_catalogue({
        {"Survival", "Minecraft", "1.20.1"}, {"Fabric Tech", "Fabric", "1.20.1"}, {"Create Above", "Forge", "1.19.2"},
        {"Old Times", "Minecraft", "1.8.9"}, {"Quilted", "Quilt", "1.20.4"}, {"NeoTest", "NeoForge", "1.21"},
        // Long names, as players give them: cut with an ellipsis, never on both sides.
        {"Superlongsinglewordmodpacknamethatcannotfit", "NeoForge", "1.21.1-build-20241105-extra-long"},
        {"My very long survival world with friends and family 2024", "Fabric", "1.20.1"},
        {"Skyblock", "Minecraft", "1.12.2"}, {"Redstone Lab", "Fabric", "1.20.4"}, {"Pixelmon", "Forge", "1.16.5"},
        {"Vanilla+", "Quilt", "1.20.1"}, {"Speedrun", "Minecraft", "1.16.1"}, {"Creative Build", "Minecraft", "1.21"}});

    QApplication application(argc, argv);
    shots::prepare(application);

    bool ok = true;
    {
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        shots::choose_sample_player(app.core());
        window.show();
        auto* home = qobject_cast<Home*>(window.current_page());
        for (int i = 0; i < 100 && home->grid()->cards().size() <= catalogue.size(); ++i) settle(20);
        settle(400);
        ok = save(window, run.out("home.png")) && ok;

        // Play on the first pack placeholder: the install runs on a worker from the mirror.
        const auto entry = read_pack_entry(packs.pack_list.at(0));
        home->start_version(make_placeholder(*entry));
        for (int i = 0; i < 200 && !app.is_install_session(); ++i) settle(10);
        settle(150);
        // A notice during the install floats above the progress sheet.
        window.alert().show_alert("Quelt Alpha is being installed; it starts when it is ready.");
        settle(300);
        ok = save(window, run.out("home_install.png")) && ok;
        for (int i = 0; i < 1500 && app.is_install_session(); ++i) settle(20);
        settle(300);
        close_dialogs();

        window.alert().show_alert("Failed to install Quelt Alpha (queltcraft): the pack server answered with status 503", true);
        settle(400);
        ok = save(window, run.out("home_warning.png")) && ok;
        close_dialogs();

        window.alert().show_confirm("Delete version", "Delete Old Times with its worlds and mods?", [](bool) {});
        settle(400);
        ok = save(window, run.out("home_confirm.png")) && ok;
        close_dialogs();
    }
    server.stop();
    return ok ? 0 : 1;
}
