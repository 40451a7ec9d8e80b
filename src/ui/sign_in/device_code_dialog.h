#pragma once
// The dialog that shows a device code while the sign-in waits for it to be confirmed: the code
// and the page to enter it on, each with a copy button, a button that opens the page, and Cancel.
// Cancel, or closing the dialog any other way, calls `on_cancel` once.
//
// new DeviceCodeDialog(texts, alert, {code, page, cancel}, parent); then alert.open_dialog(dialog).
#include <QDialog>
#include <QString>
#include <functional>

#include "base/text_lookup.h"
#include "engine/auth/sign_in_prompts.h"

class QPushButton;

namespace quelt {

class Alert;
class TextField;

// How the launcher opens an address in the browser (tests replace it to record the calls).
using AddressOpener = std::function<bool(const QString& address)>;
void set_address_opener(AddressOpener opener);
bool open_address_in_browser(const QString& address);

class DeviceCodeDialog : public QDialog {
    Q_OBJECT
public:
    DeviceCodeDialog(const TextLookup& texts, Alert& alert, DeviceCodePrompt prompt, QWidget* parent = nullptr);

    QPushButton* copy_code_button() const { return copy_code_; }
    QPushButton* copy_url_button() const { return copy_url_; }
    QPushButton* open_url_button() const { return open_url_; }
    QPushButton* cancel_button() const { return cancel_; }
    TextField* code_field() const { return code_field_; }
    TextField* url_field() const { return url_field_; }

private:
    void copy(const QString& text, const char* done_key);
    void cancel_once();

    const TextLookup& texts_;
    Alert& alert_;
    DeviceCodePrompt prompt_;
    bool cancelled_ = false;
    TextField* code_field_ = nullptr;
    TextField* url_field_ = nullptr;
    QPushButton* copy_code_ = nullptr;
    QPushButton* copy_url_ = nullptr;
    QPushButton* open_url_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace quelt
