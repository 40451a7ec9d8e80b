#pragma once
// Export of one version as a Modrinth pack: where to save it (proposed as "<name>.mrpack" in the
// folder last exported to, or the home folder), whether its worlds go along, then the export on a
// worker under the progress overlay. A file that is already there is replaced only after the
// player says so.
// VersionExportModal::show_for(context, record, page, [page] { page->refresh_busy_rows(); }).
#include <QPointer>
#include <QString>
#include <functional>

#include "engine/catalogue/version.h"
#include "ui/kit/action_dialog.h"

class QCheckBox;
class QLabel;

namespace quelt {

class PageContext;

class VersionExportModal : public ActionDialog {
    Q_OBJECT
public:
    // Refuses (with the window's notice) while an installation runs.
    // `busy_changed` runs on the GUI thread (while `page` lives) when the version's export starts
    // and ends, so the page can turn the row's actions off meanwhile.
    static VersionExportModal* show_for(PageContext& context, const Version& record, QWidget* page,
                                        std::function<void()> busy_changed = [] {});

    VersionExportModal(PageContext& context, Version record, QWidget* page, std::function<void()> busy_changed);

    // What the save picker hands over.
    void choose_target(const QString& path);
    // Asks first when the target exists.
    void export_pack();

    const QString& target() const { return target_; }
    QCheckBox* worlds_box() const { return worlds_; }

    // The file proposed for a version of this name in `folder`.
    static QString proposed_file(const QString& folder, const std::string& version_name);

private:
    void start_export();

    PageContext& app_;
    Version record_;
    QPointer<QWidget> page_;
    std::function<void()> busy_changed_;
    QString target_;
    QLabel* target_line_ = nullptr;
    QCheckBox* worlds_ = nullptr;
};

}  // namespace quelt
