#include "ui/kit/file_picker.h"

#include <QFileDialog>

namespace quelt {

void pick_path(QWidget* parent, const PathPick& pick, std::function<void(const QString&)> on_chosen) {
    auto* picker = new QFileDialog(parent, pick.title, pick.start);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    switch (pick.mode) {
        case PickMode::OpenFile:
            picker->setFileMode(QFileDialog::ExistingFile);
            break;
        case PickMode::Folder:
            picker->setFileMode(QFileDialog::Directory);
            picker->setOption(QFileDialog::ShowDirsOnly);
            break;
        case PickMode::SaveFile:
            picker->setAcceptMode(QFileDialog::AcceptSave);
            picker->setFileMode(QFileDialog::AnyFile);
            // The caller asks before it replaces a file, whether it was picked here or proposed.
            picker->setOption(QFileDialog::DontConfirmOverwrite);
            if (!pick.start.isEmpty()) picker->selectFile(pick.start);
            break;
    }
    if (!pick.filter.isEmpty()) picker->setNameFilter(pick.filter);
    if (!pick.default_suffix.isEmpty()) picker->setDefaultSuffix(pick.default_suffix);
    QObject::connect(picker, &QFileDialog::fileSelected, parent,
                     [on_chosen = std::move(on_chosen)](const QString& path) {
                         if (!path.isEmpty()) on_chosen(path);
                     });
    picker->open();
}

}  // namespace quelt
