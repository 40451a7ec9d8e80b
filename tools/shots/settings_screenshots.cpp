// Shows the launcher settings, the offline-profile dialog refusing a blank name, the question a
// new game folder asks, the question before unsaved edits are left, and a long operation running
// and ending, in one language, and saves pictures of them:
//   quelt_settings_screenshots OUTPUT_FOLDER LANGUAGE
// settings_<lang>.png, profile_blank_name_<lang>.png, game_dir_question_<lang>.png,
// unsaved_changes_<lang>.png, task_running_<lang>.png, task_done_<lang>.png (lang: en or uk).
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <iostream>
#include <string>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "engine/settings/util_service.h"
#include "pages/profiles/profiles_page.h"
#include "pages/settings/settings_page.h"
#include "shot_support.h"
#include "ui/kit/form_dialog.h"
#include "ui/kit/text_field.h"

namespace {

using namespace quelt;
using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

QDialog* shown(const char* name) {
    for (int i = 0; i < 100; ++i) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->objectName() == name && dialog->isVisible())
                return dialog;
        settle(20);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_settings_screenshots");
    if (!run.ok()) return 2;
    const std::string language = argc > 2 ? argv[2] : "en_US";
    const std::string tag = language.substr(0, 2);
    const auto out = [&run, &tag](const std::string& name) { return run.out((name + "_" + tag + ".png").c_str()); };
    run.use_player_settings({{"lang", language}});
    run.write_catalogue({{"Survival", "Minecraft", "1.20.1"}});

    QApplication application(argc, argv);
    shots::prepare(application);
    bool ok = true;
    {
        AppTexts texts;
        MainWindow window(texts, shots::sample_profile);
        App app(window);
        window.move(0, 0);
        window.show();

        app.open_page({PageId::Settings});
        settle(400);
        ok = save(window, out("settings")) && ok;

        auto* settings = qobject_cast<SettingsPage*>(window.current_page());
        settings->game_dir()->set_value(QString::fromStdString((run.work() / "base" / "worlds").string()));
        app.open_page({PageId::Home});
        if (shown("unsaved_changes_dialog")) {
            settle(200);
            ok = save(window, out("unsaved_changes")) && ok;
        } else {
            ok = false;
        }
        close_dialogs();
        settle(100);

        settings->on_save_settings();
        if (shown("game_dir_question")) {
            settle(200);
            ok = save(window, out("game_dir_question")) && ok;
        } else {
            ok = false;
        }
        close_dialogs();
        settle(100);
        // The folder typed stays unsaved: put the one in use back, or the next page asks again.
        settings->game_dir()->set_value(QString::fromStdString(util::minecraft_dir()));

        app.open_page({PageId::Profiles});
        settle(300);
        if (auto* page = qobject_cast<ProfilesPage*>(window.current_page())) {
            page->add_offline_modal();
            if (auto* form = shown("offline_profile_dialog")) {
                form->findChild<QLineEdit*>()->setText(QStringLiteral("   "));
                form->findChild<QPushButton*>("form_done")->click();
                settle(300);
                ok = save(window, out("profile_blank_name")) && ok;
            } else {
                ok = false;
            }
        }
        close_dialogs();
        settle(100);

        // A second operation of the run whose sheet the player closed: the header names it.
        app.open_page({PageId::Home});
        settle(300);
        ProgressOverlay& progress = window.progressbar();
        progress.show(app.trans("installing_mod", {{"name", "Sodium"}}), 45, 100);
        settle(200);
        progress.toggle_bottom_sheet();
        settle(300);
        ok = save(window, out("task_running")) && ok;
        progress.installation_complete(app.trans("mod_installed", {{"name", "Sodium"}}));
        settle(900);
        ok = save(window, out("task_done")) && ok;
    }
    if (!ok) std::cerr << "some pictures were not taken\n";
    return ok ? 0 : 1;
}
