#include "ui/sign_in/window_sign_in_prompts.h"

#include "ui/gui_thread.h"
#include "ui/sign_in/device_code_dialog.h"

namespace quelt {

WindowSignInPrompts::WindowSignInPrompts(const TextLookup& texts, Alert& alert, QWidget* window)
    : texts_(texts), alert_(&alert), window_(window) {}

bool WindowSignInPrompts::open_device_code_dialog(const DeviceCodePrompt& prompt) {
    QPointer<Alert> alert = alert_;
    QPointer<QWidget> window = window_;
    if (!alert || !window) return false;
    const TextLookup* texts = &texts_;
    post_to_gui([alert, window, texts, prompt, open = open_] {
        if (!alert || !window) return;
        auto* dialog = new DeviceCodeDialog(*texts, *alert, prompt, window);
        {
            std::lock_guard lock(open->mutex);
            open->dialog = dialog;
        }
        alert->open_dialog(dialog);
    });
    return true;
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
