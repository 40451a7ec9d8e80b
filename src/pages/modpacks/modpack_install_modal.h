#pragma once
// The dialog of one Modrinth modpack: it loads the pack and its versions in the background,
// then shows the pack's description, asks for a name (the pack's title until the player types
// one) and a version (with its game version, loader and date) and installs that version on a
// worker, ending with a notice that names it. Refuses to open while an installation runs.
// ModpackInstallModal::open(context, slug, title, window).
#include <QPointer>
#include <functional>
#include <string>

#include "base/text/json_text.h"
#include "ui/kit/action_dialog.h"

class QComboBox;
class QLabel;

namespace quelt {

class PageContext;
class TextField;

class ModpackInstallModal : public ActionDialog {
    Q_OBJECT
public:
    // `finished` runs once the dialog is ready (or was refused).
    static ModpackInstallModal* open(PageContext& context, const std::string& slug, const std::string& title,
                                     QWidget* window, std::function<void()> finished = [] {});

    ModpackInstallModal(PageContext& context, const std::string& slug, const std::string& title, QWidget* window);

    void install();
    bool loaded() const { return loaded_; }
    TextField* name_field() const { return name_; }
    QComboBox* version_dropdown() const { return versions_box_; }
    const std::string& selected_version() const { return selected_version_; }
    // Whether the player typed the name (it is no longer the proposed one).
    bool name_typed() const { return name_typed_; }
    // "Game version: 1.20.1", "Loader: Fabric", "Published: 2024-06-01" of the chosen version.
    QStringList version_facts() const;

signals:
    void details_loaded();

private:
    struct Details;
    void load(std::function<void()> finished);
    void fill(const Details& details);
    void show_facts();

    PageContext& app_;
    std::string slug_;
    json modpack_data_;
    json versions_ = json::array();
    std::string selected_version_;
    std::string version_name_;
    std::string title_;
    bool name_typed_ = false;
    bool loaded_ = false;
    QWidget* body_ = nullptr;
    TextField* name_ = nullptr;
    QComboBox* versions_box_ = nullptr;
    QLabel* facts_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace quelt
