/*
 * Shows warnings and questions as dialogs, and other messages as a stack of snack bars at the
 * bottom of the attached window. The show calls go through post_to_gui, and the posted work checks
 * that the alert still exists before touching it. Call attach() first: without a window, opening
 * anything ends in an error raised inside guarded(). The event filter on the window restacks the
 * notices when it resizes or gains a child.
 */
#include "ui/shell/alert.h"

#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "ui/theme/theme.h"
#include "ui/gui_thread.h"

namespace quelt {

namespace {
const char* NOT_ATTACHED = "the control is not attached to a window";

void centre_on(QWidget* dialog, QWidget* window) {
    // The size must be settled first, as the centring uses the dialog's width and height.
    dialog->adjustSize();
    const QPoint centre = window->mapToGlobal(window->rect().center());
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
}
}  // namespace

Alert::Alert(const TextLookup& texts, QObject* parent) : QObject(parent), texts_(texts) {}

void Alert::attach(QWidget* window) {
    // Otherwise the former window would go on sending its events here.
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
}

bool Alert::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) place_notices();
    // A dialog's dimming is a new child of the window raised over everything: the notices
    // go back on top of it once it is in place.
    if (watched == window_ && event->type() == QEvent::ChildAdded && !notices_.empty()) {
        // ChildAdded arrives before the new child is set up and raised, so the restacking waits
        // for the next turn of the event loop.
        QPointer<Alert> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->place_notices();
        });
    }
    return QObject::eventFilter(watched, event);
}

void Alert::place_notices() {
    // Notices that are deleted or no longer visible leave the list here, so the ones left close
    // the gap.
    std::erase_if(notices_, [](const QPointer<SnackBar>& notice) { return !notice || !notice->isVisible(); });
    constexpr int GAP = 8;
    // With a floor of 60 and notices 40 high, the newest is placed at 68 and the next at 68 + 40 +
    // 8 = 116.
    int bottom = (floor_ ? floor_() : static_cast<int>(Theme::number("footer_height"))) + GAP;
    // The newest sits lowest, nearest to where the eye already is; older ones move up.
    for (auto it = notices_.rbegin(); it != notices_.rend(); ++it) {
        (*it)->place(bottom);
        (*it)->raise();
        bottom += (*it)->height() + GAP;
    }
}

void Alert::show_alert(const std::string& message, bool is_warning) { show_alert(message, is_warning, {}); }

void Alert::show_alert(const std::string& message, bool is_warning, ActionMaker actions) {
    QPointer<Alert> self(this);
    post_to_gui([self, text = QString::fromStdString(message), is_warning, actions = std::move(actions)] {
        if (!self) return;
        if (is_warning) {
            guarded("Warning dialog open", [&] {
                if (!self->window_) throw std::runtime_error(NOT_ATTACHED);
                auto* dialog = new WarningDialog(self->texts_, text, actions, self->window_);
                centre_on(dialog, self->window_);
                dialog->open();
                emit self->shown(dialog);
            });
        } else {
            guarded("Snackbar open", [&] {
                if (!self->window_) throw std::runtime_error(NOT_ATTACHED);
                auto* notice = new SnackBar(text, self->window_);
                self->notices_.emplace_back(notice);
                // Has to come before place_notices(), which drops a notice that is not yet
                // visible.
                notice->pop(static_cast<int>(Theme::number("snackbar_duration")));
                // The others close up when one goes.
                connect(notice, &QObject::destroyed, self, [self] { post_to_gui([self] { if (self) self->place_notices(); }); });
                self->place_notices();
                emit self->shown(notice);
            });
        }
        self->refresh("Alert update");
    });
}

void Alert::show_confirm(const std::string& title, const std::string& question, std::function<void(bool)> callback) {
    QPointer<Alert> self(this);
    post_to_gui([self, title = QString::fromStdString(title), question = QString::fromStdString(question),
                 callback = std::move(callback)] {
        if (!self) return;
        if (!self->window_) {
            // Thrown inside guarded() so that a missing window is handled like other failures to
            // open. The callback is not called in this case.
            guarded("Dialog open", [] { throw std::runtime_error(NOT_ATTACHED); });
            return;
        }
        self->open_dialog(new ConfirmDialog(self->texts_, title, question, callback, self->window_));
    });
}

void Alert::open_dialog(QDialog* dialog) {
    // Takes charge of the dialog: if opening fails it is deleted below, so callers must not use
    // the pointer afterwards unless they know it opened.
    const bool opened = guarded("Dialog open", [&] {
        if (!window_) throw std::runtime_error(NOT_ATTACHED);
        centre_on(dialog, window_);
        dialog->open();
        emit shown(dialog);
    });
    if (!opened) {
        delete dialog;
        return;
    }
    refresh("Dialog open update");
}

void Alert::close_dialog(QDialog* dialog) {
    const bool closed = guarded("Dialog close", [&] {
        // A null dialog becomes an error under the same "Dialog close" label, and the repaint is
        // skipped.
        if (!dialog) throw std::runtime_error("no dialog to close");
        dialog->close();
    });
    if (closed) refresh("Dialog close update");
}

void Alert::refresh(const std::string& what) {
    // Has its own guard, so a failed repaint is reported under its own label and leaves the dialog
    // or notice already shown in place.
    guarded(what, [this] {
        if (!window_) throw std::runtime_error(NOT_ATTACHED);
        window_->update();
    });
}

}  // namespace quelt
