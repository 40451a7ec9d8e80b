#pragma once
// The launcher-wide settings: language, update check, closing on game start, the pack versions
// on the home page, default memory, default GPU mode and the game folder. Every setting but the
// game folder is stored as soon as it changes; the footer's Save stores the game folder and
// restarts the run so the new folder (and its settings file) and the language take effect.
#include <QWidget>
#include <optional>
#include <string>

class QComboBox;

namespace quelt {

class PageContext;
class TextField;
class ToggleSwitch;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(PageContext& context, QWidget* parent = nullptr);

    void on_language_change();
    // `maximum`: the maximum field (else the minimum one).
    void on_default_ram_change(bool maximum);
    void on_global_gpu_change();
    void on_game_dir_pick_result(const std::optional<QString>& folder);
    void on_save_settings();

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

    PageContext& app_;
    QComboBox* language_ = nullptr;
    TextField* min_ram_ = nullptr;
    TextField* max_ram_ = nullptr;
    QComboBox* gpu_mode_ = nullptr;
    TextField* game_dir_ = nullptr;
};

}  // namespace quelt
