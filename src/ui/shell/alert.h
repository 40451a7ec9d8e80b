#pragma once
// The alert service: passing notices, modal warnings and yes/no questions. Callable from any
// thread; each call is carried out on the GUI thread in call order. Attach it to the window
// with attach(window); without a window the dialogs are skipped and that is logged.
#include <QDialog>
#include <QObject>
#include <QPointer>

#include "base/ports.h"
#include "base/text_lookup.h"
#include "ui/shell/alert_dialogs.h"

namespace quelt {

class Alert : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit Alert(const TextLookup& texts, QObject* parent = nullptr);
    void attach(QWidget* window) { window_ = window; }

    void show_alert(const std::string& message, bool is_warning = false) override;
    // A warning with an extra control (made on the GUI thread) before its Close button.
    void show_alert(const std::string& message, bool is_warning, ActionMaker actions);
    void show_confirm(const std::string& title, const std::string& question,
                      std::function<void(bool)> callback) override;

    // GUI thread only: open or close a dialog on the window, then refresh.
    void open_dialog(QDialog* dialog);
    void close_dialog(QDialog* dialog);

signals:
    // Emitted on the GUI thread for every dialog or notice that went up, in order.
    void shown(QWidget* widget);

private:
    void refresh(const std::string& what);

    const TextLookup& texts_;
    QPointer<QWidget> window_;
};

}  // namespace quelt
