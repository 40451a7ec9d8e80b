/*
 * Opens a file or folder dialog without blocking: open_file_picker returns at once, and the
 * outcome arrives later through on_pick or on_cancel. The dialog deletes itself when closed, so
 * the returned pointer must not be used after that. The folder of the last pick is shared by all
 * pickers until the program ends.
 */
#include "ui/kit/file_picker.h"

#include <QDir>
#include <QFileInfo>

#include "ui/kit/rounded_dialog.h"

namespace quelt {

namespace {

QString& last_dir() {
    static QString dir;
    return dir;
}

// The empty check comes first, so an unset path counts as no folder.
bool is_dir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

// A folder that has since been deleted fails the check and falls through to the next choice,
// ending at the home folder.
QString file_picker_start_dir(const QString& wanted) {
    if (is_dir(wanted)) return QDir(wanted).absolutePath();
    if (is_dir(last_dir())) return last_dir();
    return QDir::homePath();
}

QFileDialog* open_file_picker(QWidget* parent, const FilePickerOptions& options,
                              std::function<void(const QString&)> on_pick, std::function<void()> on_cancel) {
    auto* picker = new QFileDialog(parent, options.title, file_picker_start_dir(options.start_dir));
    picker->setObjectName(QStringLiteral("file_picker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The system's picker would ignore the launcher's style sheet and language.
    picker->setOption(QFileDialog::DontUseNativeDialog);
    if (options.folders) {
        picker->setFileMode(QFileDialog::Directory);
        picker->setOption(QFileDialog::ShowDirsOnly);
    } else {
        // AnyFile accepts a name that does not exist yet, as saving needs.
        picker->setFileMode(options.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!options.name_filter.isEmpty()) picker->setNameFilter(options.name_filter);
    }
    if (options.save) {
        picker->setAcceptMode(QFileDialog::AcceptSave);
        // The dialog does not ask about an existing file; on_pick receives its path like any
        // other.
        picker->setOption(QFileDialog::DontConfirmOverwrite);
        if (!options.default_suffix.isEmpty()) picker->setDefaultSuffix(options.default_suffix);
        if (!options.proposed_name.isEmpty()) picker->selectFile(options.proposed_name);
    }
    QObject::connect(picker, &QFileDialog::fileSelected, picker, [folders = options.folders, on_pick](const QString& path) {
        if (path.isEmpty()) return;
        const QFileInfo chosen(path);
        // Picking the file /a/b/c.zip remembers /a/b, picking the folder /a/b remembers /a/b
        // itself. It is stored before on_pick runs, so a picker opened from there can already
        // start in it.
        last_dir() = folders ? chosen.absoluteFilePath() : chosen.absolutePath();
        if (on_pick) on_pick(path);
    });
    if (on_cancel) QObject::connect(picker, &QFileDialog::rejected, picker, [on_cancel] { on_cancel(); });
    dim_while_open(picker);
    picker->open();
    return picker;
}

}  // namespace quelt
