#pragma once
// The settings of one version: name, launch version, Java, memory, GPU mode, a server to join,
// extra JVM arguments (with presets) and the card picture. The footer's button saves and goes
// back to the versions page. new VersionSettingsPage(context, version_key).
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "engine/catalogue/version.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace quelt {

class PageContext;
class TextField;

class VersionSettingsPage : public QWidget {
    Q_OBJECT
public:
    VersionSettingsPage(PageContext& context, const std::string& version_key, QWidget* parent = nullptr);

    void save();
    void on_cancel();
    // A picked picture file, or none when the picker was cancelled.
    void on_file_picker_result(const std::optional<QString>& file);
    void on_preset_change();

    const std::optional<Version>& version() const { return version_; }
    TextField* name_field() const { return name_; }
    QComboBox* loaders_select() const { return loaders_select_; }
    QComboBox* java_select() const { return java_select_; }
    TextField* min_ram() const { return min_ram_; }
    TextField* max_ram() const { return max_ram_; }
    QComboBox* gpu_mode_select() const { return gpu_mode_select_; }
    TextField* server_host() const { return server_host_; }
    TextField* server_port() const { return server_port_; }
    QComboBox* jvm_preset_select() const { return jvm_preset_select_; }
    QPlainTextEdit* custom_args() const { return custom_args_; }

signals:
    // The installed launch versions were read and the launch-version choice filled.
    void loaders_loaded();
    // A save was refused or failed (the warning is up).
    void save_failed();

private:
    QWidget* build_body();
    void load_loaders();
    QComboBox* dropdown(const char* object_name, const char* label_key, const char* fallback);

    PageContext& app_;
    std::string key_;
    std::optional<Version> version_;
    std::optional<QString> select_image_;
    TextField* name_ = nullptr;
    QComboBox* loaders_select_ = nullptr;
    QComboBox* java_select_ = nullptr;
    TextField* min_ram_ = nullptr;
    TextField* max_ram_ = nullptr;
    QComboBox* gpu_mode_select_ = nullptr;
    TextField* server_host_ = nullptr;
    TextField* server_port_ = nullptr;
    QComboBox* jvm_preset_select_ = nullptr;
    QPlainTextEdit* custom_args_ = nullptr;
    QPushButton* picture_button_ = nullptr;
};

}  // namespace quelt
