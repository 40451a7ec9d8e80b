#include "app/first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quelt {

namespace {

// Milliseconds since the process was started, from the kernel's record of its start time.
double process_age_ms() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {
    }
    std::ifstream uptime_file("/proc/uptime");
    double uptime = 0;
    uptime_file >> uptime;
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (uptime - started) * 1000.0;
}

}  // namespace

void FirstPaintProbe::watch(QWidget* window) {
    const char* wanted = std::getenv("QUELT_REPORT_FIRST_PAINT");
    if (!wanted || std::string(wanted) != "1") return;
    window->installEventFilter(new FirstPaintProbe(window));
}

bool FirstPaintProbe::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint && !reported_) {
        reported_ = true;
        // After this paint is done, so the figure covers a whole painted frame.
        QTimer::singleShot(0, [] {
            std::printf("first paint after %.0f ms\n", process_age_ms());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return false;
}

}  // namespace quelt
