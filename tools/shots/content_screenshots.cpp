// Shows the mods manager of a plain game version, with its packs and the "Add file" and "Open
// folder" row, then the question asked when a file brought in has a name already there, and the
// warning for a file that is no pack, and saves them into a folder:
//   quelt_content_screenshots OUTPUT_FOLDER [LANGUAGE]
// content_plain_<lang>.png, content_clash_<lang>.png and content_refused_<lang>.png.
#include <QApplication>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "engine/catalogue/versions.h"
#include "pages/mods/content_adder.h"
#include "pages/mods/content_tab_frame.h"
#include "pages/mods/mods_manager_page.h"
#include "shot_support.h"
#include "zip_builder.h"

namespace {

using namespace quelt;
namespace fs = std::filesystem;

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;
using quelt::shots::write_file;

// One pack as a folder, one as a zip and one switched off by its ".disabled" ending, so the list
// shows the three forms. "Clear Glass.zip" is also the name that the clash in main() needs.
void fill_packs(const fs::path& packs) {
    write_file(packs / "Faithful 32x" / "pack.mcmeta", "{\"pack\": {\"pack_format\": 15}}");
    write_file(packs / "Faithful 32x" / "pack.png", std::string(40000, 'p'));
    mirror::write_zip(packs / "Clear Glass.zip", {{"pack.mcmeta", "{}"}, {"pack.png", std::string(180000, 'z')}});
    mirror::write_zip(packs / "Dark UI.zip.disabled", {{"pack.mcmeta", "{}"}, {"pack.png", std::string(9000, 'd')}});
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_content_screenshots");
    if (!run.ok()) return 2;
    const std::string language = argc > 2 ? argv[2] : "en_US";
    // Only the first two letters of the language are used: "uk_UA" gives "_uk.png".
    const std::string suffix = "_" + language.substr(0, 2) + ".png";
    const auto out = [&](const char* name) { return run.out((name + suffix).c_str()); };

    // The settings, packs, downloads and catalogue are on disk before the App below is built.
    run.use_player_settings({{"lang", language}});
    const fs::path game = run.minecraft() / "games" / "vanilla";
    fill_packs(game / "resourcepacks");
    const fs::path downloads = run.work() / "downloads";
    // The same name as a pack already in the game folder, with other contents: this brings up the
    // question.
    mirror::write_zip(downloads / "Clear Glass.zip", {{"pack.mcmeta", "{}"}});
    // Named like a pack but holding plain text, so it is the file to be refused.
    write_file(downloads / "screenshot-notes.zip", "not an archive");
    run.write_catalogue({{"Vanilla 1.20.1", "Minecraft", "1.20.1"}},
                        [&game](json& catalogue) { catalogue["Vanilla 1.20.1"]["path"] = game.string(); });

    QApplication application(argc, argv);
    shots::prepare(application);
    bool ok = true;
    {
        // At the end of this block the app goes first, then the window, then the texts the window
        // was given.
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        window.move(0, 0);
        window.show();

        // at(0) is the single version written to the catalogue above; an empty list would throw
        // here.
        window.show(PageRequest{PageId::Mods, app.core().versions().all().at(0).version_id});
        auto* page = qobject_cast<ModsManagerPage*>(window.current_page());
        ContentTabFrame* frame = page ? page->frame(ContentKind::ResourcePack) : nullptr;
        if (!frame) return 1;
        settle(800);
        // save() stands on the left so that it runs even after an earlier picture has failed.
        ok = save(window, out("content_plain")) && ok;

        frame->adder()->add({downloads / "Clear Glass.zip"});
        settle(800);
        ok = save(window, out("content_clash")) && ok;
        // Otherwise the question would still cover the window in the next picture.
        close_dialogs();
        settle(300);

        frame->adder()->add({downloads / "screenshot-notes.zip"});
        settle(800);
        ok = save(window, out("content_refused")) && ok;
        close_dialogs();
        settle(100);
    }
    // 1 also stands for a missing resource pack tab, and 2 for a run that could not be set up.
    return ok ? 0 : 1;
}
