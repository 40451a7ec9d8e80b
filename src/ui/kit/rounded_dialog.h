#pragma once
// A frameless modal dialog drawn as a rounded card (the corners outside the radius stay clear),
// which dims the window behind it while it is up.
#include <QColor>
#include <QDialog>
#include <QPointer>

namespace quelt {

class RoundedDialog : public QDialog {
    Q_OBJECT
public:
    RoundedDialog(QWidget* window, const QColor& background, double radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor background_;
    double radius_;
    QPointer<QWidget> shade_;
};

// Covers `window` with a translucent dark layer until the returned widget is deleted; it follows
// the window's size. Dialogs that are not RoundedDialogs use it through dim_while_open.
QWidget* dim_window(QWidget* window);
// Dims the dialog's parent window from the dialog's showing to its hiding.
void dim_while_open(QDialog* dialog);

}  // namespace quelt
