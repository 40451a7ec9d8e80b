#pragma once
// The alert service: passing notices, modal warnings and yes/no questions. Callable from any
// thread; each call is carried out on the GUI thread in call order. Attach it to the window
// with attach(window); without a window the dialogs are skipped and that is logged.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "base/ports.h"
#include "base/text_lookup.h"
#include "ui/shell/alert_dialogs.h"
#include "ui/shell/snack_bar.h"

namespace quelt {

class Alert : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit Alert(const TextLookup& texts, QObject* parent = nullptr);
    void attach(QWidget* window);
    // How many pixels at the window's bottom notices keep clear of (the footer, or the progress
    // sheet while it is up). Asked each time the notices are placed.
    void set_floor(std::function<int()> floor) { floor_ = std::move(floor); }
    // GUI thread: puts the notices in view one above the other, the newest lowest.
    void place_notices();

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
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TextLookup& texts_;
    QPointer<QWidget> window_;
    std::function<int()> floor_;
    std::vector<QPointer<SnackBar>> notices_;
};

}  // namespace quelt
