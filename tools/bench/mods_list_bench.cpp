// The installed mods list on a big mods folder, measured where it matters, the GUI thread:
//   mods_list_bench [MODS]
// Writes MODS (default 3000) small but real mod jars (a manifest and a fabric.mod.json each) into
// a version's mods folder, opens its mods manager in the real window, waits for the list, scrolls
// it to the end a screen at a time, then disables one mod by its button and waits for the list
// read again. A 1 ms timer on the GUI thread probes the event loop: the longest gap between its
// ticks is the longest time the window could not paint or answer. Prints each step's time and
// longest gap, the memory the open list added, and the process's peak memory.
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "gui_probe.h"
#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "base/fs/zip_write.h"
#include "base/text/json_text.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "pages/mods/installed_mods_tab.h"
#include "pages/mods/mod_cards.h"
#include "pages/mods/mods_manager_page.h"
#include "ui/icons.h"
#include "ui/kit/card_list.h"
#include "ui/page_id.h"
#include "ui/theme/theme.h"

namespace {

using namespace quelt;
using bench::StallProbe;
using bench::wait_until;
namespace stdfs = std::filesystem;

void write_jars(const stdfs::path& mods, int count) {
    stdfs::create_directories(mods);
    for (int i = 0; i < count; ++i) {
        const std::string id = "bench_mod_" + std::to_string(i);
        const json metadata = {{"schemaVersion", 1},
                               {"id", id},
                               {"version", "1." + std::to_string(i % 7) + "." + std::to_string(i % 13)},
                               {"name", "Bench Mod " + std::to_string(i)},
                               {"description", "A mod of the bench, number " + std::to_string(i) + ", that does very little."},
                               {"depends", {{"fabricloader", ">=0.14.0"}}}};
        fs::ZipWriter jar;
        jar.add_text("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n");
        jar.add_text("fabric.mod.json", metadata.dump(2));
        jar.add_text("assets/" + id + "/lang/en_us.json", std::string(400 + i % 300, 'x'));
        jar.write(mods / (id + ".jar"));
    }
}

// Resident memory now, in MB.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double worst = 0;

void report(const char* step, const QElapsedTimer& clock, const StallProbe& probe, bool ok) {
    const double gap = probe.longest_ms();
    worst = std::max(worst, gap);
    std::printf("%-36s %9.1f ms   longest GUI gap %6.1f ms%s\n", step, static_cast<double>(clock.nsecsElapsed()) / 1e6, gap,
                ok ? "" : "   (DID NOT FINISH)");
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const stdfs::path work = stdfs::temp_directory_path() / ("mods_list_bench-" + std::to_string(::getpid()));
    const stdfs::path base = work / "base";
    const stdfs::path game = base / "minecraft" / "games" / "bench";
    setenv("QVR_APP_BASE", base.c_str(), 1);
    stdfs::create_directories(base / "minecraft");
    std::ofstream(base / "minecraft" / "config.json") << R"({"lang": "en_US", "check_updates": "no",
        "java_versions": [{"Java 17": "java"}], "java_versions_last_scan": 4e9})";
    const json versions = {{"Bench", {{"name", "Bench"},
                                      {"client", "Fabric"},
                                      {"version", "1.20.1"},
                                      {"loader", "fabric-loader-0.15.11-1.20.1"},
                                      {"path", game.string()}}}};
    std::ofstream(base / "minecraft" / "versions.json") << versions.dump(4);
    // The update check asks nobody: a refused connection ends it after the first mod.
    Endpoints pointed = endpoints();
    pointed.modrinth_api = "http://127.0.0.1:9/v2";
    set_endpoints(pointed);
    write_jars(game / "mods", count);
    std::printf("mods: %d jars in %s\n", count, (game / "mods").c_str());

    QApplication application(argc, argv);
    UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    load_icon_font();
    Theme::apply_to(application);
    int status = 0;
    {
        AppTexts texts;
        MainWindow window(texts, [] { return std::optional<json>(); });
        App app(window);
        window.resize(1280, 720);
        window.show();
        wait_until([] { return false; }, 1000);
        const double before = resident_mb();

        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.reset();
        window.show(PageRequest{PageId::Mods, app.core().versions().all().at(0).version_id});
        auto* page = qobject_cast<ModsManagerPage*>(window.current_page());
        if (!page || !page->installed_tab()) {
            std::printf("the mods manager did not open\n");
            return 1;
        }
        CardListView* list = page->installed_tab()->list();
        bool ok = wait_until([&] { return static_cast<int>(list->cards()->rows().size()) == count; });
        report("open, list read and shown", clock, probe, ok);
        status |= ok ? 0 : 1;
        wait_until([] { return false; }, 300);
        std::printf("memory the open list added: %.1f MB (%.1f KB a mod)\n", resident_mb() - before,
                    (resident_mb() - before) * 1024 / count);

        clock.restart();
        probe.reset();
        QScrollBar* bar = list->verticalScrollBar();
        int screens = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(std::min(bar->maximum(), bar->value() + list->viewport()->height()));
            ++screens;
            // One painted frame per screen, as a player's scrolling gives.
            wait_until([] { return false; }, 4);
        }
        report("scroll to the end", clock, probe, true);
        std::printf("  %d screens of rows\n", screens);

        // A copy: the click replaces the rows.
        const QString last = list->cards()->rows().back().key;
        const std::string file = last.toStdString();
        clock.restart();
        probe.reset();
        const QPoint at = list->action_point(last, MOD_TOGGLE);
        const QPointF global = list->viewport()->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        ok = wait_until([&] {
            const int row = list->cards()->find(last);
            return row >= 0 && list->cards()->row(row).dimmed;
        });
        report("disable the last mod, list read again", clock, probe, ok && stdfs::exists(game / "mods" / (file + ".disabled")));
        status |= ok ? 0 : 1;
    }
    std::printf("longest GUI-thread gap: %.1f ms\n", worst);
    std::printf("peak memory: %.1f MB\n", peak_mb());
    std::error_code ignored;
    stdfs::remove_all(work, ignored);
    return status;
}
