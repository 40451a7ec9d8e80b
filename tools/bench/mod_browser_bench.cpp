// The mod browser with thousands of results, measured where it matters, the GUI thread:
//   mod_browser_bench [RESULTS]
// A local mirror publishes RESULTS (default 3000) more Fabric mods, each with its own picture.
// The bench opens the mods manager of a Fabric version in the real window, lists the results
// page after page as a player scrolling to the end would, scrolls the whole list from top to
// bottom a screen at a time (painting rows and fetching their pictures), then starts a new
// search that drops them all. A 1 ms timer on the GUI thread probes the event loop: the longest
// gap between its ticks is the longest time the window could not paint or answer. Prints each
// step's time and longest frame, the process's resident memory, then the longest frame of all.
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "gui_probe.h"
#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "engine/settings/util_service.h"
#include "loopback_server.h"
#include "mod_world.h"
#include "pack_world.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "pages/mods/mod_browser_tab.h"
#include "pages/mods/mods_manager_page.h"
#include "ui/icons.h"
#include "ui/kit/text_field.h"
#include "ui/theme/theme.h"

namespace {

using namespace quelt;
using bench::StallProbe;
using bench::wait_until;
namespace fs = std::filesystem;

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double worst = 0;

void report(const char* step, const QElapsedTimer& clock, const StallProbe& probe, bool ok = true) {
    const double frame = probe.longest_ms();
    worst = std::max(worst, frame);
    std::printf("%-40s %9.1f ms   longest frame %6.1f ms   resident %6.1f MB%s\n", step,
                static_cast<double>(clock.nsecsElapsed()) / 1e6, frame, resident_mb(), ok ? "" : "   (DID NOT FINISH)");
}

}  // namespace

int main(int argc, char** argv) {
    const int wanted = argc > 1 ? std::max(20, std::atoi(argv[1])) : 3000;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path work = fs::temp_directory_path() / ("mod_browser_bench-" + std::to_string(::getpid()));
    const fs::path base = work / "base";
    const fs::path game = base / "minecraft" / "games" / "tech";
    setenv("QVR_APP_BASE", base.c_str(), 1);
    fs::create_directories(game / "mods");
    std::ofstream(base / "minecraft" / "config.json") << R"({"lang": "en_US", "check_updates": "no",
        "java_versions": [{"Java 17": "java"}], "java_versions_last_scan": 4e9})";
    std::ofstream(base / "minecraft" / "versions.json")
        << json{{"Tech", {{"name", "Tech"}, {"client", "Fabric"}, {"version", "1.20.1"},
                          {"loader", "fabric-loader-0.14.21-1.20.1"}, {"path", game.string()}}}}.dump(4);

    fs::create_directories(work / "world");
    mirror::LoopbackServer server;
    server.serve_directory("/", work / "world");
    mirror::PackWorld world;
    mirror::add_pack_routes(server, world);
    server.start();
    world = mirror::build_pack_world(work / "world", server.base_url());
    mirror::add_mod_world(world);
    mirror::add_many_mods(world, wanted);
    Endpoints pointed = endpoints();
    pointed.apply(world.endpoint_overrides);
    set_endpoints(pointed);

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
        wait_until([] { return false; }, 800);
        std::printf("resident before: %.1f MB\n", resident_mb());

        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        window.show(PageRequest{PageId::Mods, "tech"});
        auto* page = qobject_cast<ModsManagerPage*>(window.current_page());
        if (!page || !page->browser_tab()) {
            std::printf("no mods manager\n");
            return 1;
        }
        ModBrowserTab* browser = page->browser_tab();
        HitListModel* model = browser->model();
        QListView* list = browser->results();
        probe.reset();
        page->switch_tab(1);
        bool ok = wait_until([&] { return model->rowCount() >= ModBrowserTab::SEARCH_LIMIT; });
        report("open the tab, first page", clock, probe, ok);

        // As a player reaching the end again and again: every page asked for by the scroll.
        clock.restart();
        probe.reset();
        int pages = 1;
        while (ok && browser->paging().has_more()) {
            const int before = model->rowCount();
            // The rows just added are laid out as the next paint would, so "the end" is theirs.
            list->doItemsLayout();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            ok = wait_until([&] { return model->rowCount() > before || !browser->paging().has_more(); });
            ++pages;
        }
        char step[96];
        std::snprintf(step, sizeof(step), "list %d results (%d pages)", model->rowCount(), pages);
        report(step, clock, probe, ok && model->rowCount() >= wanted);
        status |= ok && model->rowCount() >= wanted ? 0 : 1;

        // The whole list from the top, a screen at a time, as fast as a frame allows.
        clock.restart();
        probe.reset();
        auto* bar = list->verticalScrollBar();
        bar->setValue(0);
        for (int value = 0; value <= bar->maximum(); value += list->viewport()->height()) {
            bar->setValue(value);
            wait_until([] { return false; }, 4);
        }
        report("scroll top to bottom, screen by screen", clock, probe);
        clock.restart();
        probe.reset();
        wait_until([&] { return model->pictures()->loads_running() == 0; }, 20000);
        std::printf("pictures kept: %zu\n", model->pictures()->kept());
        report("pictures of the last screen", clock, probe);

        clock.restart();
        probe.reset();
        browser->search_field()->set_value("Bench Mod 0042");
        browser->search();
        ok = wait_until([&] { return model->rowCount() == 1; });
        report("a new search drops them all", clock, probe, ok);
        status |= ok ? 0 : 1;
    }
    std::printf("longest GUI-thread frame: %.1f ms\n", worst);
    server.stop();
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
