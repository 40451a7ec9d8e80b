// The output view of a game run on a large run file, measured where it matters, the GUI thread:
//   output_view_bench [MEGABYTES]
// Writes a run file of MEGABYTES (default 50) of game-like lines (warnings, errors, a token on
// the command line), opens the view on it in the real window as the versions page does, then
// loads two earlier parts, searches the lines shown, copies all, and lets a "game" append 4 MB
// while the view follows the end. A 1 ms timer on the GUI thread probes the event loop: the
// longest gap between its ticks is the longest frame the window could not paint or answer in.
// Prints each step's time and longest frame, then the longest frame of all.
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "gui_probe.h"
#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "engine/settings/util_service.h"
#include "ui/game_output/game_output_dialog.h"
#include "ui/icons.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace {

using namespace quelt;
using bench::StallProbe;
using bench::wait_until;
namespace fs = std::filesystem;

// Both game_lines and the dialog's OutputMask use this constant, so the text to be masked is
// exactly the text that was written.
const std::string TOKEN = "bench-secret-access-token-0123456789abcdef";

std::string game_lines(std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof(stamp), "[%02zu:%02zu:%02zu] ", (i / 3600) % 24, (i / 60) % 60, i % 60);
        text += stamp;
        if (i % 997 == 0)
            text += "[main/INFO]: Launching with --username Alex --accessToken " + TOKEN + " --version bench\n";
        else if (i % 211 == 0)
            text += "[Render thread/ERROR]: Failed to load texture minecraft:textures/block/stone_" + std::to_string(i) + ".png\n";
        else if (i % 53 == 0)
            text += "[Worker-Main-3/WARN]: Ambiguity between arguments [teleport, location] and [teleport, entity] " +
                    std::to_string(i) + "\n";
        else
            text += "[Server thread/INFO]: Preparing spawn area chunk " + std::to_string(i) + " of the bench world\n";
    }
    return text;
}

// Writes whole blocks of 5000 lines until the size is reached, so the file ends on a complete line
// and may exceed `bytes` by less than one block.
void write_log(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    std::size_t written = 0;
    for (std::size_t line = 0; written < bytes; line += 5000) {
        const std::string text = game_lines(line, 5000);
        out << text;
        written += text.size();
    }
}

double worst = 0;

// Reads the probe and the clock at the moment of the call, so it has to follow its step directly.
// A false `ok` only marks the printed line; the exit status is kept by main.
void report(const char* step, const QElapsedTimer& clock, const StallProbe& probe, bool ok = true) {
    const double frame = probe.longest_ms();
    worst = std::max(worst, frame);
    std::printf("%-34s %8.1f ms   longest frame %6.1f ms%s\n", step, static_cast<double>(clock.nsecsElapsed()) / 1e6,
                frame, ok ? "" : "   (DID NOT FINISH)");
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which the lower bound turns into 1 MB.
    const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 50;
    // Has to be set before the QApplication is constructed, since that is when Qt picks its
    // platform plugin.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path work = fs::temp_directory_path() / ("output_view_bench-" + std::to_string(::getpid()));
    const fs::path base = work / "base";
    setenv("QVR_APP_BASE", base.c_str(), 1);
    fs::create_directories(base / "minecraft" / "logs" / "launcher");
    std::ofstream(base / "minecraft" / "config.json") << R"({"lang": "en_US", "check_updates": "no",
        "java_versions": [{"Java 17": "java"}], "java_versions_last_scan": 4e9})";
    const fs::path log = base / "minecraft" / "logs" / "launcher" / "bench-2026-01-01_00-00-00.log";
    write_log(log, megabytes << 20);
    std::printf("run file: %.1f MB\n", static_cast<double>(fs::file_size(log)) / (1 << 20));

    QApplication application(argc, argv);
    UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    load_icon_font();
    Theme::apply_to(application);
    int status = 0;
    {
        // This scope destroys the window and the app while the QApplication still exists, and
        // before the work folder is removed.
        AppTexts texts;
        MainWindow window(texts, [] { return std::optional<json>(); });
        App app(window);
        window.resize(1280, 720);
        window.show();
        // The condition never holds, so this waits out the full second and keeps the window's
        // start-up work out of the first measurement.
        wait_until([] { return false; }, 1000);

        StallProbe probe;
        // Atomic because the game thread clears it while the dialog's callback may read it.
        std::atomic<bool> game_writing = true;
        QElapsedTimer clock;
        clock.start();
        probe.reset();
        auto* dialog = new GameOutputDialog(
            app, {log, "Bench", OutputMask({TOKEN}), [&game_writing] { return game_writing.load(); }}, &window);
        bool loaded = false;
        // Connected before the dialog is opened, so a signal sent during opening is not missed.
        QObject::connect(dialog, &GameOutputDialog::loaded, [&] { loaded = true; });
        app.alert().open_dialog(dialog);
        bool ok = wait_until([&] { return loaded; });
        report("open, tail in view", clock, probe, ok);
        status |= ok ? 0 : 1;

        for (int i = 1; i <= 2; ++i) {
            bool extended = false;
            // The lambda refers to a variable of this loop pass, so the connection must be cut
            // before the pass ends.
            auto link = QObject::connect(dialog, &GameOutputDialog::extended, [&] { extended = true; });
            clock.restart();
            probe.reset();
            dialog->findChild<QPushButton*>("output_load_earlier")->click();
            ok = wait_until([&] { return extended; });
            QObject::disconnect(link);
            report(i == 1 ? "load earlier (1)" : "load earlier (2)", clock, probe, ok);
            status |= ok ? 0 : 1;
        }
        // The text ends with a line break, after which the document holds one empty block:
        // "a\nb\n" has three blocks but two lines.
        std::printf("lines in view: %d\n", dialog->view()->document()->blockCount() - 1);

        clock.restart();
        probe.reset();
        // Empty means no answer yet, which a plain bool could not tell from "not found".
        std::optional<bool> result;
        QObject::connect(dialog, &GameOutputDialog::searched, [&](bool found) { result = found; });
        // Clears the previous answer first, or the wait would end at once on the old one. No
        // answer in time counts as not found.
        const auto search = [&](const char* text) {
            result.reset();
            dialog->search_field()->setText(QString::fromUtf8(text));
            dialog->find_next();
            wait_until([&] { return result.has_value(); });
            return result.value_or(false);
        };
        const bool found_missing = search("no such text in the bench");
        const bool found = search("stone_");
        report("search (a miss, then a match)", clock, probe, found && !found_missing);

        bool copied = false;
        QObject::connect(dialog, &GameOutputDialog::copied, [&] { copied = true; });
        clock.restart();
        probe.reset();
        dialog->findChild<QPushButton*>("output_copy_all")->click();
        ok = wait_until([&] { return copied; });
        report("copy all", clock, probe, ok);
        status |= ok ? 0 : 1;

        // The game goes on writing while the view follows the end.
        const std::size_t start_line = 10'000'000;
        // Earlier steps may have left the view elsewhere, and following is measured from the end.
        dialog->view()->verticalScrollBar()->setValue(dialog->view()->verticalScrollBar()->maximum());
        clock.restart();
        probe.reset();
        // Runs on its own thread so that its pauses don't block the event loop being probed. It
        // appends 40 blocks of 1000 lines, about 88 bytes a line, and the pauses alone add at
        // least 800 ms to this step's time.
        std::thread game([&] {
            std::ofstream out(log, std::ios::binary | std::ios::app);
            for (std::size_t line = start_line; line < start_line + 40000; line += 1000) {
                out << game_lines(line, 1000) << std::flush;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            out << "[main/INFO]: bench game ends\n" << std::flush;
            // Cleared only after the last line is flushed, so whoever reads false can find the
            // complete file.
            game_writing = false;
        });
        // The closing line is in the block before the last, as the last one is empty after the
        // final line break.
        ok = wait_until([&] {
            return dialog->view()->document()->lastBlock().previous().text().endsWith(QStringLiteral("bench game ends"));
        });
        // Needed even after a failed wait: the thread uses locals of this scope, and destroying a
        // joinable std::thread ends the program.
        game.join();
        report("follow a 4 MB burst to its end", clock, probe, ok);
        status |= ok ? 0 : 1;
        std::printf("lines in view: %d\n", dialog->view()->document()->blockCount() - 1);
        dialog->close();
    }
    std::printf("longest GUI-thread frame: %.1f ms\n", worst);
    std::error_code ignored;
    // With an error_code the removal does not throw, so a failed clean-up leaves the exit status
    // as the steps set it.
    fs::remove_all(work, ignored);
    return status;
}
