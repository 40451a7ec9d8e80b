#pragma once
// What every screenshot program needs: the application set up as the launcher sets it up, a
// player's base folder in a temporary work folder, letting the event loop run for a while,
// saving the window with any open dialog drawn over it, and closing those dialogs.
#include <QApplication>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {
class AppCore;
}

namespace quelt::shots {

// One program's run: the output folder named on its command line and a temporary work folder,
// removed when the run ends. `ok()` is false (after printing the usage) when no folder was named.
class ShotRun {
public:
    ShotRun(int argc, char** argv, const std::string& program);
    ~ShotRun();
    ShotRun(const ShotRun&) = delete;
    ShotRun& operator=(const ShotRun&) = delete;

    bool ok() const { return !output_.empty(); }
    const std::filesystem::path& work() const { return work_; }
    // The launcher's game folder inside the player's base folder.
    std::filesystem::path minecraft() const { return work_ / "base" / "minecraft"; }
    // Where a picture goes; the output folder is made on first use.
    QString out(const char* file) const;

    // Points the launcher at the base folder with a player's settings: English, no update
    // check, Java already found; `extra` adds or replaces settings.
    void use_player_settings(const json& extra = json::object()) const;
    // Writes the catalogue of (name, client, game version) rows; returns it for further fields.
    json write_catalogue(const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                         const std::function<void(json&)>& adjust = {}) const;

private:
    std::filesystem::path output_;
    std::filesystem::path work_;
};

// The header's profile as the window's tests and pictures show it.
std::optional<json> sample_profile();
// The same player stored as an offline profile and made the default of `core`'s store.
void choose_sample_player(AppCore& core);

// Resources from the source tree, the icon font, and the theme's font and style sheet.
void prepare(QApplication& application);
void write_file(const std::filesystem::path& path, const std::string& text);

void settle(int ms);
bool save(QWidget& window, const QString& file);
void close_dialogs();

}  // namespace quelt::shots
