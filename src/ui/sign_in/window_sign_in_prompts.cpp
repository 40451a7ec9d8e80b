#include "ui/sign_in/window_sign_in_prompts.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <optional>

#include "ui/gui_thread.h"
#include "ui/sign_in/device_code_dialog.h"

namespace quelt {

namespace {
// A GUI thread busy for longer than this is as good as no dialog: the notice takes over.
constexpr auto DIALOG_WAIT = std::chrono::seconds(10);
}  // namespace

WindowSignInPrompts::WindowSignInPrompts(const TextLookup& texts, Alert& alert, QWidget* window)
    : texts_(texts), alert_(&alert), window_(window) {}

bool WindowSignInPrompts::open_device_code_dialog(const DeviceCodePrompt& prompt) {
    QPointer<Alert> alert = alert_;
    QPointer<QWidget> window = window_;
    if (!alert || !window) return false;
    const TextLookup* texts = &texts_;
    // The flow tells the player in a notice when no dialog came up, so the answer has to be the
    // dialog's own: the GUI thread reports it, and a step that ran too late opens nothing.
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<bool> shown;
        bool abandoned = false;
    };
    auto answer = std::make_shared<Answer>();
    auto step = [alert, window, texts, prompt, open = open_, answer] {
        std::lock_guard lock(answer->mutex);
        if (answer->abandoned) return;
        bool shown = false;
        if (alert && window) {
            QPointer<DeviceCodeDialog> dialog = new DeviceCodeDialog(*texts, *alert, prompt, window);
            alert->open_dialog(dialog);  // deletes the dialog when it cannot be shown
            shown = dialog && dialog->isVisible();
            if (shown) {
                std::lock_guard open_lock(open->mutex);
                open->dialog = dialog;
            }
        }
        answer->shown = shown;
        answer->done.notify_all();
    };
    auto* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        step();
    } else {
        post_to_gui(step);
    }
    std::unique_lock lock(answer->mutex);
    if (!answer->done.wait_for(lock, DIALOG_WAIT, [&] { return answer->shown.has_value(); })) {
        answer->abandoned = true;
        return false;
    }
    return *answer->shown;
}

void WindowSignInPrompts::close_device_code_dialog() {
    QPointer<Alert> alert = alert_;
    post_to_gui([alert, open = open_] {
        QPointer<DeviceCodeDialog> dialog;
        {
            std::lock_guard lock(open->mutex);
            dialog = open->dialog;
            open->dialog = nullptr;
        }
        if (alert && dialog) alert->close_dialog(dialog);
    });
}

bool WindowSignInPrompts::open_address(const std::string& address) {
    const QString text = QString::fromStdString(address);
    post_to_gui([text] { open_address_in_browser(text); });
    return !text.trimmed().isEmpty();
}

}  // namespace quelt
