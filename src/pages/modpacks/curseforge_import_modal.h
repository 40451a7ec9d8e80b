#pragma once
// The CurseForge import dialog: a name and an export file (".zip" or a loose "manifest.json"),
// checked as soon as it is chosen and again before the import, which then runs on a worker
// under the progress overlay. Refuses to open while an installation runs.
// CurseForgeImportModal::open(context, window).
#include <QLabel>
#include <cstdint>
#include <string>

#include "base/text/json_text.h"
#include "ui/kit/action_dialog.h"

namespace quelt {

class PageContext;
class TextField;

class CurseForgeImportModal : public ActionDialog {
    Q_OBJECT
public:
    static CurseForgeImportModal* open(PageContext& context, QWidget* window);

    CurseForgeImportModal(PageContext& context, QWidget* window);

    // What the file picker hands over; an empty path means the picker was cancelled.
    void choose_file(const QString& path);
    void import_pack();

    TextField* name_field() const { return name_; }
    QLabel* file_line() const { return file_line_; }
    const std::string& source_kind() const { return source_kind_; }

signals:
    // The chosen file was read (or refused).
    void file_checked(bool valid);

private:
    void pick_file();
    void set_importing(bool importing);

    PageContext& app_;
    std::string selected_source_path_;
    std::string source_kind_;
    json manifest_data_;
    TextField* name_ = nullptr;
    QLabel* file_line_ = nullptr;
    QPushButton* import_button_ = nullptr;
    // Counts the choices of a file; a check answers only while its choice is the latest.
    std::uint64_t file_check_ = 0;
    // From the press of Import until the dialog closes for the import (or the file is refused).
    bool importing_ = false;
};

// Opens the import dialog; for the versions page's import button.
void open_curseforge_import(PageContext& context, QWidget* window);

}  // namespace quelt
