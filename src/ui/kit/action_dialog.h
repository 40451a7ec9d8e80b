#pragma once
// The launcher's one titled dialog: a rounded card over the dimmed window with a title, a content
// column and a row of action buttons at the bottom right. Callers fill column() and add actions;
// it deletes itself once closed. Open it with Alert::open_dialog so it is centred on the window.
#include <QColor>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "ui/kit/rounded_dialog.h"

class QPushButton;

namespace quelt {

struct ActionDialogOptions {
    std::optional<QColor> background = {};       // the list background unless given
    std::optional<int> content_width = {};       // a fixed width of the content column
    std::optional<int> content_min_height = {};  // the least height of the content column
};

class ActionDialog : public RoundedDialog {
    Q_OBJECT
public:
    ActionDialog(const QString& title, QWidget* window, const ActionDialogOptions& options = {});

    QVBoxLayout* column() const { return column_; }
    QWidget* content_area() const { return content_; }
    QPushButton* add_action(const QString& object_name, const QString& text, std::function<void()> on_click);

private:
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
};

}  // namespace quelt
