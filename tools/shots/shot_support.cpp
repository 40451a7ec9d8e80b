/*
 * Sets up a throwaway launcher environment and turns the live window into PNG files. A ShotRun
 * holds two paths: pictures go under the output folder, while settings and catalogue go under the
 * work folder, which its destructor deletes. The settings have to be in place before the
 * launcher's core is created, and prepare needs an existing QApplication. After that a program
 * changes the window, calls settle so that events and painting can happen, calls save, and closes
 * the dialogs before the next state.
 */
#include "shot_support.h"

#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "engine/settings/util_service.h"
#include "ui/icons.h"
#include "ui/theme/theme.h"

namespace quelt::shots {

// Without a folder argument both paths stay empty, which is what ok() tests. The process id keeps
// simultaneous runs apart: process 4242 of quelt_screenshots works in quelt_screenshots-4242.
ShotRun::ShotRun(int argc, char** argv, const std::string& program) {
    if (argc < 2) {
        std::cerr << "usage: " << program << " OUTPUT_FOLDER\n";
        return;
    }
    output_ = argv[1];
    work_ = std::filesystem::temp_directory_path() / (program + "-" + std::to_string(::getpid()));
}

// The error code overload keeps a failed removal from throwing out of the destructor.
ShotRun::~ShotRun() {
    std::error_code ignored;
    if (!work_.empty()) std::filesystem::remove_all(work_, ignored);
}

QString ShotRun::out(const char* file) const {
    std::filesystem::create_directories(output_);
    return QString::fromStdString((output_ / file).string());
}

void ShotRun::use_player_settings(const json& extra) const {
    setenv("QVR_APP_BASE", (work_ / "base").c_str(), 1);
    json config = {{"lang", "en_US"},
                   {"check_updates", "no"},
                   {"java_versions", json::array({json{{"Java 17", "java"}}})},
                   {"java_versions_last_scan", 4e9}};
    // Replaces whole top-level keys: an extra java_versions array takes the place of the default
    // one, while keys not named in extra keep their values.
    config.update(extra);
    write_file(minecraft() / "config.json", config.dump(4));
}

// Rows are keyed by name, so a repeated name keeps the last row. adjust runs before the write, so
// its changes reach the file; changes to the returned copy do not.
json ShotRun::write_catalogue(const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                              const std::function<void(json&)>& adjust) const {
    json catalogue = json::object();
    for (const auto& [name, client, version] : rows)
        catalogue[name] = {{"name", name}, {"client", client}, {"version", version}};
    if (adjust) adjust(catalogue);
    write_file(minecraft() / "versions.json", catalogue.dump(4));
    return catalogue;
}

std::optional<json> sample_profile() { return json{{"name", "Alex_Builder"}, {"id", ""}}; }

void choose_sample_player(AppCore& core) {
    json player = {{"name", "Alex_Builder"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
    core.profiles().create_profile("Alex_Builder", player);
    core.profiles().set_default_profile("Alex_Builder");
}

void prepare(QApplication& application) {
    UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    load_icon_font();
    Theme::apply_to(application);
}

// Creates missing parent folders and replaces an existing file.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the event loop rather than sleeping, so timers, queued calls and repaints go on during the
// wait.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabbing the window leaves out other top-level windows, so each visible dialog is painted in at
// its offset: a dialog at (300, 200) over a window at (100, 50) lands at (200, 150).
bool save(QWidget& window, const QString& file) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (auto* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        // The window's own dim layer is in its picture already; the dialog is a window of its own.
        const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, dialog->grab());
    }
    // Painting has to end before the pixmap is written out.
    painter.end();
    const bool ok = picture.save(file);
    std::cout << (ok ? "saved " : "could not save ") << file.toStdString() << "\n";
    return ok;
}

// Ends visible dialogs with result 0, the same as rejecting them; hidden ones are left alone.
void close_dialogs() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->done(0);
    }
}

}  // namespace quelt::shots
