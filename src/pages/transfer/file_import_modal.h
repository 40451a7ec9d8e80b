#pragma once
// A dialog that brings a version in from something on disk (another launcher's instance, a pack
// file): a name, one or more ways to choose the source, and Import. The source is read as soon as
// it is chosen (to suggest a name, and to refuse it while the dialog is still open) and again
// before the import, which then runs on a worker under the progress overlay. What is read and
// how it is imported comes from the FileImportKind.
// FileImportModal::open(context, instance_import_kind(), window).
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/action_dialog.h"
#include "ui/kit/file_picker.h"

namespace quelt {

class PageContext;
class TextField;

struct FileImportKind {
    struct Pick {
        QString object_name;
        std::string text_key;
        QString icon;
        FilePickerOptions pick;  // its title is the button's text
    };
    QString object_name;
    std::string title_key;
    std::vector<Pick> picks;
    std::string missing_key;  // Import pressed before a source was chosen
    std::string invalid_key;  // {error}: the source was refused
    std::string started_key;
    std::string success_key;  // {name}
    std::string error_key;    // {error}
    // On a worker: the name the source suggests; throws, with the reason, for a source that
    // cannot be imported.
    std::function<std::string(const std::string& source)> read_name;
    // On a worker, holding the install turn: makes the version; throws with the reason.
    std::function<void(const std::string& name, const std::string& source)> import;
};

class FileImportModal : public ActionDialog {
    Q_OBJECT
public:
    // Refuses (with the window's notice) while an installation runs.
    static FileImportModal* open(PageContext& context, FileImportKind kind, QWidget* window);

    FileImportModal(PageContext& context, FileImportKind kind, QWidget* window);

    // What a picker hands over.
    void choose_source(const QString& path);
    void import_source();

    TextField* name_field() const { return name_; }
    QLabel* source_line() const { return source_line_; }

signals:
    // The chosen source was read (or refused).
    void source_checked(bool valid);

private:
    void start_import(const std::string& name);
    void set_importing(bool importing);

    PageContext& app_;
    FileImportKind kind_;
    std::string source_;
    TextField* name_ = nullptr;
    QLabel* source_line_ = nullptr;
    QPushButton* import_button_ = nullptr;
    // Only the latest choice is answered: an earlier, slower read would speak of a source no
    // longer chosen.
    std::uint64_t source_check_ = 0;
    bool importing_ = false;
};

}  // namespace quelt
