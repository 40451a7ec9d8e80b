#pragma once
// The dialog that installs a new version: a name, the kind (plain game, a mod loader or a server
// pack), the version of that kind and, for a mod loader, the loader version. Lists are fetched in
// the background whenever the choice above them changes; switches add snapshots (plain game) and
// betas (loaders). A name is suggested from the choice until the player writes one. The install
// itself runs on a worker with the progress overlay.
// VersionInstallModal::show_for(context, page) builds and opens one (or refuses while an
// installation runs).
#include <QPointer>
#include <string>
#include <vector>

#include "gamelib/mod_loader.h"
#include "ui/kit/action_dialog.h"

class QComboBox;

namespace quelt {

class PageContext;
class TextField;
class ToggleSwitch;

class VersionInstallModal : public ActionDialog {
    Q_OBJECT
public:
    // `page` is the versions page: it is shown anew after a successful install, if still open.
    VersionInstallModal(PageContext& context, QWidget* page);
    // Builds the dialog and calls show().
    static VersionInstallModal* show_for(PageContext& context, QWidget* page);

    // Refuses (a notice) while an installation runs; otherwise opens the dialog.
    bool show_modal();
    void close_modal();
    void on_type_change();
    // The game version changed: a mod loader's versions for it are fetched.
    void on_version_change();
    void create_version();

    TextField* version_name() const { return version_name_; }
    QComboBox* type_select() const { return type_select_; }
    QComboBox* version_select() const { return version_select_; }
    QComboBox* loader_version_select() const { return loader_version_select_; }
    ToggleSwitch* snapshots_switch() const { return snapshots_; }
    ToggleSwitch* unstable_switch() const { return unstable_; }

signals:
    // The version list of the chosen kind arrived (or failed and was emptied).
    void versions_loaded();
    // The loader versions for the chosen game version arrived (or failed and were emptied).
    void loader_versions_loaded();

private:
    PageContext& app_;
    QPointer<QWidget> page_;
    TextField* version_name_ = nullptr;
    QComboBox* type_select_ = nullptr;
    QComboBox* version_select_ = nullptr;
    QComboBox* loader_version_select_ = nullptr;
    QWidget* snapshots_row_ = nullptr;
    QWidget* unstable_row_ = nullptr;
    QWidget* loader_version_field_ = nullptr;
    ToggleSwitch* snapshots_ = nullptr;
    ToggleSwitch* unstable_ = nullptr;
    // The loader versions last fetched, shown again without a fetch when the beta switch flips.
    std::vector<gamelib::LoaderVersion> published_;
    // The name last suggested: a field holding anything else was written by the player.
    QString suggested_name_;
    // Answers for an earlier choice that arrive late are dropped.
    int request_ = 0;
    int loader_request_ = 0;

    std::string kind() const;
    void fill_loader_versions();
    void suggest_name();
    QWidget* add_switch_row(const QString& object_name, const std::string& label_key, ToggleSwitch*& toggle);
};

}  // namespace quelt
