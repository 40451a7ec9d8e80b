#pragma once
// The one way the launcher asks for a file or folder: Qt's own picker, so it wears the launcher's
// colours and language, opening in the folder last chosen from it (or the player's home), never
// in whatever folder the process happened to start in. It runs no event loop of its own, so the
// window keeps running and a test drives the picker itself.
#include <QFileDialog>
#include <QString>
#include <functional>

namespace quelt {

struct FilePickerOptions {
    QString title;
    bool folders = false;     // a folder instead of an existing file
    QString name_filter = {}; // "Images (*.png *.jpg)"; files only
    QString start_dir = {};   // preferred over the last folder when it exists
    // A file to write instead of one to read, proposed under this name; the picker asks nothing
    // about a file that exists: the caller asks before it replaces one, picked here or proposed.
    bool save = false;
    QString proposed_name = {};
    QString default_suffix = {};  // added to a saved name typed without one
};

// Where a picker opens: `wanted` when it is an existing folder, else the folder last chosen in
// any picker, else the home folder.
QString file_picker_start_dir(const QString& wanted = {});

// Opens the picker as a window-modal dialog that deletes itself; `on_pick` gets the chosen path,
// `on_cancel` (if given) runs when the player backs out.
QFileDialog* open_file_picker(QWidget* parent, const FilePickerOptions& options,
                              std::function<void(const QString&)> on_pick, std::function<void()> on_cancel = {});

}  // namespace quelt
