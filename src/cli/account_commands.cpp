#include "account_commands.h"
#include "cli_commands.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include "base/text/text.h"
#include "engine/auth/auth.h"
#include "engine/auth/sign_in_tokens.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"

namespace quelt::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

// The device code in the terminal: the page and the code go to standard error (standard output
// keeps the answer), and Ctrl+C becomes the dialog's Cancel.
class TerminalPrompts : public SignInPrompts {
public:
    explicit TerminalPrompts(std::ostream& err) : err_(err) {}
    ~TerminalPrompts() override { stop_watch(); }

    bool open_device_code_dialog(const DeviceCodePrompt& prompt) override {
        {
            std::lock_guard lock(mutex_);
            err_ << "Open " << prompt.page << " in a browser and enter the code " << prompt.user_code << '\n'
                 << "Waiting for the sign-in to be confirmed (Ctrl+C cancels)..." << std::endl;
        }
        stop_watch();
        watching_ = true;
        // A signal handler may only set a flag; this thread turns the flag into the cancel.
        watcher_ = std::thread([this, cancel = prompt.cancel] {
            while (watching_) {
                if (g_interrupted) {
                    cancel();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        return true;
    }
    void close_device_code_dialog() override { stop_watch(); }
    // A terminal may have no browser at all; the printed address is enough.
    bool open_address(const std::string&) override { return false; }

private:
    void stop_watch() {
        watching_ = false;
        if (watcher_.joinable()) watcher_.join();
    }
    std::mutex mutex_;
    std::ostream& err_;
    std::atomic<bool> watching_{false};
    std::thread watcher_;
};

}  // namespace

int login(AppCore& app, std::ostream& out, std::ostream& err) {
    auto prompts = std::make_shared<TerminalPrompts>(err);
    app.auth().set_prompts(prompts);
    g_interrupted = 0;
    auto previous = std::signal(SIGINT, on_interrupt);
    auto record = app.auth().authenticate_with_device_code();
    std::signal(SIGINT, previous);
    app.auth().set_prompts(nullptr);
    if (!record) return EXIT_FAILURE_CODE;
    out << text_member(*record, "name") << '\n';
    return EXIT_OK;
}

int remove_profile(AppCore& app, const std::string& raw_name, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(raw_name);
    if (!app.profiles().get_all_profiles().contains(name)) {
        err << "error: no profile named '" << name << "'\n";
        return EXIT_FAILURE_CODE;
    }
    if (!app.profiles().delete_profile(name)) {
        err << "error: the profiles file could not be written\n";
        return EXIT_FAILURE_CODE;
    }
    out << name << '\n';
    return EXIT_OK;
}

int list_profiles(AppCore& app, std::ostream& out) {
    const json all = app.profiles().get_all_profiles();
    const auto now = auth::now_seconds();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const json record = it.value();
        const bool offline = member_or_null(record, "access_token") == json("offline");
        const bool is_default = flag_member(record, "default");
        const std::string token = offline ? "-" : (auth::is_token_fresh(record, now) ? "fresh" : "stale");
        out << it.key() << '\t' << text_member(record, "id") << '\t' << (offline ? "offline" : "microsoft") << '\t'
            << (is_default ? "default" : "") << '\t' << token << '\n';
    }
    return EXIT_OK;
}

}  // namespace quelt::cli
