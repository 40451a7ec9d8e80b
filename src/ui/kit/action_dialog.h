#pragma once
// A modal dialog in the launcher's look with free content: a title, a content column and a row
// of action buttons at the bottom right. Callers fill content() and add actions; it deletes
// itself once closed. Open it with Alert::open_dialog so it is centred on the window.
#include <QDialog>
#include <QString>
#include <QVBoxLayout>
#include <functional>

class QPushButton;

namespace quelt {

class ActionDialog : public QDialog {
    Q_OBJECT
public:
    ActionDialog(const QString& title, QWidget* window);

    QVBoxLayout* content() const { return content_; }
    QPushButton* add_action(const QString& object_name, const QString& text, std::function<void()> on_click);

private:
    QVBoxLayout* content_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
};

}  // namespace quelt
