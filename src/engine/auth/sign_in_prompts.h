#pragma once
// What an interactive sign-in needs from the front end besides notices: the device-code dialog,
// the browser and the clipboard. The window implements it with Qt (callable from the sign-in
// thread; it posts to the GUI thread), the command line prints to the terminal, tests record.
#include <functional>
#include <string>

namespace quelt {

struct DeviceCodePrompt {
    std::string user_code;
    std::string page;               // the address to open (with the code in it where possible)
    std::function<void()> cancel;   // sets the flow's cancel event; callable from any thread
};

class SignInPrompts {
public:
    virtual ~SignInPrompts() = default;
    // Shows the code and the page; false when no dialog could be shown.
    virtual bool open_device_code_dialog(const DeviceCodePrompt& prompt) = 0;
    virtual void close_device_code_dialog() = 0;
    // Opens `address` in the system browser; false when that failed.
    virtual bool open_address(const std::string& address) = 0;
};

}  // namespace quelt
