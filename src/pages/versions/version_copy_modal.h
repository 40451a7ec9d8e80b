#pragma once
// The dialog that copies a version with its game folder under a new name; a server pack's copy
// also chooses what it becomes (the plain game or a mod loader). The copy runs on a worker with
// the progress overlay. VersionCopyModal::show_for(context, record, page) builds and opens one.
#include <QPointer>

#include "engine/catalogue/version.h"
#include "ui/kit/action_dialog.h"

class QComboBox;

namespace quelt {

class PageContext;
class TextField;

class VersionCopyModal : public ActionDialog {
    Q_OBJECT
public:
    VersionCopyModal(PageContext& context, Version source, QWidget* page);
    static VersionCopyModal* show_for(PageContext& context, const Version& source, QWidget* page);

    bool show_modal();
    void close_modal();
    void copy_version();

    TextField* version_name() const { return version_name_; }
    // Only a server pack's copy offers the choice; otherwise there is none.
    QComboBox* type_select() const { return type_select_; }

private:
    PageContext& app_;
    Version source_version_;
    QPointer<QWidget> page_;
    TextField* version_name_ = nullptr;
    QComboBox* type_select_ = nullptr;
};

}  // namespace quelt
