#pragma once
// The dialog that installs a new version: a name, the kind (plain game, a mod loader or a server
// pack) and the version of that kind, whose list is fetched in the background whenever the kind
// changes. The install itself runs on a worker with the progress overlay.
// VersionInstallModal::show_for(context, page) builds and opens one (or refuses while an
// installation runs).
#include <QPointer>
#include <string>

#include "ui/kit/action_dialog.h"

class QComboBox;

namespace quelt {

class PageContext;
class TextField;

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
    void create_version();

    TextField* version_name() const { return version_name_; }
    QComboBox* type_select() const { return type_select_; }
    QComboBox* version_select() const { return version_select_; }

signals:
    // The version list of the chosen kind arrived (or failed and was emptied).
    void versions_loaded();

private:
    PageContext& app_;
    QPointer<QWidget> page_;
    TextField* version_name_ = nullptr;
    QComboBox* type_select_ = nullptr;
    QComboBox* version_select_ = nullptr;
    // Answers for an earlier kind that arrive late are dropped.
    int request_ = 0;
};

}  // namespace quelt
