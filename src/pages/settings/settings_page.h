#pragma once
// The launcher-wide settings: language, update check, closing on game start, the pack versions
// on the home page, default memory, default GPU mode and the game folder. Every setting but the
// game folder is stored as soon as it changes; the footer's Save stores the game folder and
// restarts the run so the new folder (and its settings file) and the language take effect. A new
// game folder first asks whether the profiles, versions and settings come along (moved or copied)
// or stay behind; leaving the page with a game folder typed but not saved is asked about.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/settings/game_dir_move.h"
#include "engine/views/launcher_settings_rules.h"
#include "ui/editable_page.h"

class QComboBox;

namespace quelt {

class PageContext;
class TextField;
class ToggleSwitch;

class SettingsPage : public QWidget, public EditablePage {
    Q_OBJECT
public:
    explicit SettingsPage(PageContext& context, QWidget* parent = nullptr);

    void on_language_change();
    // `maximum`: the maximum field (else the minimum one).
    void on_default_ram_change(bool maximum);
    void on_global_gpu_change();
    void on_game_dir_pick_result(const std::optional<QString>& folder);
    void on_save_settings();
    // The game folder field differs from the folder in use.
    bool has_unsaved_edits() const override;
    void save_edits(std::function<void(bool saved)> done) override;

    QComboBox* language() const { return language_; }
    ToggleSwitch* switch_for(const std::string& key) const;
    TextField* min_ram() const { return min_ram_; }
    TextField* max_ram() const { return max_ram_; }
    QComboBox* gpu_mode() const { return gpu_mode_; }
    TextField* game_dir() const { return game_dir_; }

signals:
    // A stored change reached the settings file.
    void stored();
    // Saving the game folder was refused (its warning is up).
    void save_failed();

private:
    QWidget* make_switch(const std::string& key, const std::string& label_key, const std::string& fallback);
    // Changes the setting in memory at once and writes the file on a worker.
    void store(const std::string& key, const std::optional<std::string>& text, std::optional<long long> number = {});
    // Carries the launcher's files when asked, stores the folder and restarts the run on it.
    void finish_save(const GameDirChoice& choice, std::optional<CarryMode> carry, std::function<void(bool)> done);

    PageContext& app_;
    QComboBox* language_ = nullptr;
    TextField* min_ram_ = nullptr;
    TextField* max_ram_ = nullptr;
    QComboBox* gpu_mode_ = nullptr;
    TextField* game_dir_ = nullptr;
    // The game folder in use when the page was built.
    std::filesystem::path current_dir_;
};

}  // namespace quelt
