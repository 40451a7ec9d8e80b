#pragma once
// The dialog of one Modrinth modpack: it loads the pack and its versions in the background,
// then asks for a name and a version and installs that version on a worker. Refuses to open
// while an installation runs. ModpackInstallModal::open(context, slug, title, window).
#include <QPointer>
#include <functional>
#include <string>

#include "base/text/json_text.h"
#include "ui/kit/action_dialog.h"

class QComboBox;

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

signals:
    void details_loaded();

private:
    struct Details;
    void load(std::function<void()> finished);
    void fill(const Details& details);

    PageContext& app_;
    std::string slug_;
    json modpack_data_;
    json versions_ = json::array();
    std::string selected_version_;
    std::string version_name_;
    bool loaded_ = false;
    QWidget* body_ = nullptr;
    TextField* name_ = nullptr;
    QComboBox* versions_box_ = nullptr;
};

}  // namespace quelt
