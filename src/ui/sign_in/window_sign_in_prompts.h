#pragma once
// The sign-in prompts of the window: the device-code dialog and the browser, asked for from the
// sign-in worker and carried out on the GUI thread. Safe to keep past the window: once the alert
// service is gone every call answers that nothing could be shown.
#include <QPointer>
#include <memory>
#include <mutex>

#include "base/text_lookup.h"
#include "engine/auth/sign_in_prompts.h"
#include "ui/shell/alert.h"

namespace quelt {

class DeviceCodeDialog;

class WindowSignInPrompts : public SignInPrompts {
public:
    WindowSignInPrompts(const TextLookup& texts, Alert& alert, QWidget* window);

    bool open_device_code_dialog(const DeviceCodePrompt& prompt) override;
    void close_device_code_dialog() override;
    bool open_address(const std::string& address) override;

private:
    const TextLookup& texts_;
    QPointer<Alert> alert_;
    QPointer<QWidget> window_;
    // The open dialog, set on the GUI thread; shared with the posted steps.
    struct Open {
        std::mutex mutex;
        QPointer<DeviceCodeDialog> dialog;
    };
    std::shared_ptr<Open> open_ = std::make_shared<Open>();
};

}  // namespace quelt
