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

#include "base/log/logger.h"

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
            // A packaged launcher pours its standard output into the log through a pipe that may
            // not be drained before the quit: the report goes to the output the process was given.
            char line[64];
            const int length = std::snprintf(line, sizeof line, "first paint after %.0f ms\n", process_age_ms());
            const int original = Logger::streams_before_capture().first;
            std::fflush(stdout);
            if (length > 0 && ::write(original >= 0 ? original : STDOUT_FILENO, line, static_cast<size_t>(length)) < 0) {
                Logger::warning("The first paint could not be reported");
            }
            QCoreApplication::quit();
        });
    }
    return false;
}

}  // namespace quelt
