#pragma once
// The system's file picker without a nested event loop: it opens window-modal and answers
// through `on_chosen` (never on cancel), so the window keeps running and a test drives the
// dialog behind it by the path it would have handed over.
// pick_path(this, {.title = ..., .mode = PickMode::OpenFile, .filter = "Packs (*.mrpack)"}, chosen);
#include <QString>
#include <QWidget>
#include <functional>

namespace quelt {

enum class PickMode { OpenFile, Folder, SaveFile };

struct PathPick {
    QString title = {};
    PickMode mode = PickMode::OpenFile;
    QString filter = {};        // "Name (*.a *.b)"; none for a folder
    QString start = {};         // a folder, or for SaveFile the proposed file
    QString default_suffix = {};  // added to a saved name typed without one
};

void pick_path(QWidget* parent, const PathPick& pick, std::function<void(const QString&)> on_chosen);

}  // namespace quelt
