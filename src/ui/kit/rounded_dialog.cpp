/*
 * Paints the rounded dialog card and manages what surrounds an open dialog: the dark layer over
 * its window and the keyboard focus. RoundedDialog creates and deletes its shade in its show and
 * hide events, while dim_while_open gives other dialogs the same through an event filter. Both
 * routes install a FocusReturn, which notes the focused widget on Show and restores it on Hide.
 */
#include "ui/kit/rounded_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/theme.h"

namespace quelt {

namespace {

constexpr double SHADE_OPACITY = 0.45;

class Shade : public QWidget {
public:
    explicit Shade(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("dim_overlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        // The alpha is 255 x 0.45 = 114.75, cut to 114.
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * SHADE_OPACITY)));
    }
};

class ShadeKeeper : public QObject {
public:
    explicit ShadeKeeper(QDialog* dialog) : QObject(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A widget, not a dialog: the last Hide comes while the dialog is being torn down.
        auto* dialog = static_cast<QWidget*>(watched);
        // A second Show adds no second layer while one is up, and a dialog without a parent has
        // nothing to dim. Deleting the shade on Hide clears the QPointer, so the next Show makes a
        // new one.
        if (event->type() == QEvent::Show && !shade_ && dialog->parentWidget()) {
            shade_ = dim_window(dialog->parentWidget()->window());
        } else if (event->type() == QEvent::Hide && shade_) {
            delete shade_;
        }
        return false;
    }

private:
    QPointer<QWidget> shade_;
};

// A dialog takes the keyboard when it opens, even above another dialog (a frameless window is not
// always made active by the system), so Escape and Enter reach it; when it goes, the widget that
// had the keyboard before gets it back instead of leaving focus nowhere.
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_) return false;
        if (event->type() == QEvent::Show) {
            QWidget* had = QApplication::focusWidget();
            // A widget inside the dialog is not remembered, since it will be hidden along with it
            // by the time focus is given back.
            before_ = had && !dialog_->isAncestorOf(had) ? had : nullptr;
            // Runs on the next turn of the event loop, once the show is through; with the dialog
            // as context the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog_, [dialog = dialog_] {
                if (!dialog->isVisible()) return;
                dialog->raise();
                dialog->activateWindow();
                // A focus widget already chosen inside the dialog is kept; the search below is for
                // dialogs that set none.
                if (dialog->focusWidget()) return;
                for (auto* child : dialog->findChildren<QWidget*>()) {
                    if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled()) {
                        child->setFocus(Qt::TabFocusReason);
                        return;
                    }
                }
            });
        } else if (event->type() == QEvent::Hide && before_ && before_->isVisible()) {
            // The window is activated before the focus is set, as a widget receives keys only in
            // the active window.
            before_->window()->activateWindow();
            before_->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QWidget* dialog_;
    QPointer<QWidget> before_;
};

}  // namespace

QWidget* dim_window(QWidget* window) { return window ? new Shade(window) : nullptr; }

void dim_while_open(QDialog* dialog) {
    new ShadeKeeper(dialog);
    new FocusReturn(dialog);
}

RoundedDialog::RoundedDialog(QWidget* window, const QColor& background, double radius)
    : QDialog(window), background_(background), radius_(radius) {
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // The dialog deletes itself once closed, so it must be created with new and its pointer not
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The card is painted here; a square style-sheet background would show at the corners.
    setStyleSheet(QStringLiteral("QDialog { background: transparent; border: none; }"));
    new FocusReturn(this);
}

void RoundedDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it from being
    // clipped at the edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    painter.fillPath(card, background_);
    painter.setPen(QPen(Theme::color("border_light_color"), 1));
    painter.drawPath(card);
}

void RoundedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shade_ && parentWidget()) shade_ = dim_window(parentWidget()->window());
}

void RoundedDialog::hideEvent(QHideEvent* event) {
    // Harmless without a shade: the QPointer is then null, as it is again after this delete.
    delete shade_;
    QDialog::hideEvent(event);
}

}  // namespace quelt
