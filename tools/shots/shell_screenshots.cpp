// Shows the launcher window with sample states and saves one PNG per state:
//   quelt_screenshots OUTPUT_FOLDER
// Dialogs are separate windows, so each picture is the window with its open dialogs drawn
// over it where they stand on the screen.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <iostream>
#include <thread>

#include "shot_support.h"
#include "app/main_window.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "engine/settings/translator.h"
#include "ui/icons.h"

namespace {

class EnglishTexts : public quelt::TextLookup {
public:
    std::string trans(const std::string& key, const quelt::NamedValues& values) const override {
        return quelt::Translator::obtain("en_US")->get(key, values);
    }
};

using quelt::shots::close_dialogs;
using quelt::shots::save;
using quelt::shots::settle;

}  // namespace

int main(int argc, char** argv) {
    using namespace quelt;
    shots::ShotRun run(argc, argv, "quelt_screenshots");
    if (!run.ok()) return 2;
    QApplication app(argc, argv);
    shots::prepare(app);

    EnglishTexts texts;
    MainWindow window(texts, shots::sample_profile);
    window.show();
    settle(400);
    bool ok = save(window, run.out("shell.png"));

    window.show({quelt::PageId::Versions});
    window.install_session().open();
    // As an installer does it: from a worker thread.
    std::thread([&window] {
        window.progressbar().show("Downloading libraries (118 / 281)", 118, 281);
    }).join();
    settle(500);
    ok = save(window, run.out("progress.png")) && ok;

    window.alert().show_alert("Version 1.20.1 is installed. Press play to start it.");
    settle(400);
    ok = save(window, run.out("notice.png")) && ok;

    window.alert().show_alert("Could not download net.fabricmc:fabric-loader:0.15.11: the checksum did not match.", true);
    settle(400);
    ok = save(window, run.out("warning.png")) && ok;
    close_dialogs();

    window.progressbar().hide();
    window.alert().show_confirm("Update available", "Version 3.2.0 of the launcher is ready. Download and install it now?",
                                [](bool) {});
    settle(400);
    ok = save(window, run.out("confirm.png")) && ok;
    close_dialogs();
    return ok ? 0 : 1;
}
