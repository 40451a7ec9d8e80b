/*
 * Gives a sign-in test one object that starts the account services, points the process-wide
 * endpoints at them and builds an Auth on top. What the Auth says to the user ends in recorders:
 * texts become their key with the values attached, notices become prefixed strings, and prompts
 * are stored with counts. Tests steer the services through `accounts`, call `auth`, then read the
 * recorders, the store and the server's request counts. As the endpoints are shared by the
 * process, worlds must not overlap unless the later one ends first.
 */
#pragma once
// A sign-in test world: the mirror's account services on loopback with every endpoint pointed
// at them, a settings file and a profile store in a temporary folder, and an Auth over them whose
// notices and prompts are recorded.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "account_world.h"
#include "base/endpoints.h"
#include "base/http/http_client.h"
#include "engine/auth/auth.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "loopback_server.h"
#include "mirror_server.h"
#include "support/temp_dir.h"

namespace quelt::test {

class SignInTexts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues& values) const override {
        std::string text = key;
        // For a key "k" with code=A and url=B the result is "k|code=A|url=B", so a test can check
        // values without depending on a translation.
        for (const auto& [field, value] : values) text += "|" + field + "=" + value;
        return text;
    }
};

class SignInNotices : public Notifier {
public:
    void show_alert(const std::string& message, bool is_warning) override {
        std::lock_guard lock(mutex);
        alerts.push_back((is_warning ? "warning:" : "alert:") + message);
    }
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)> callback) override {
        // The question is answered with no before this call returns, so nothing waits for a user.
        if (callback) callback(false);
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex);
        return alerts;
    }
    // Mutable because all() is const and still has to lock; it returns a copy that stays valid
    // while other threads add notices.
    mutable std::mutex mutex;
    std::vector<std::string> alerts;
};

class SignInPromptsRecord : public SignInPrompts {
public:
    bool open_device_code_dialog(const DeviceCodePrompt& prompt) override {
        std::lock_guard lock(mutex);
        shown = prompt;
        ++opened;
        // The prompt is stored and counted even when the dialog is said not to work, so a test can
        // still read its code.
        return dialog_works;
    }
    void close_device_code_dialog() override {
        std::lock_guard lock(mutex);
        ++closed;
    }
    bool open_address(const std::string& address) override {
        std::lock_guard lock(mutex);
        opened_addresses.push_back(address);
        return true;
    }
    std::mutex mutex;
    DeviceCodePrompt shown;
    bool dialog_works = true;
    int opened = 0, closed = 0;
    std::vector<std::string> opened_addresses;
};

struct AuthWorld {
    AuthWorld() {
        mirror::add_account_routes(server, accounts);
        server.start();
        saved = endpoints();
        set_endpoints(mirror::endpoints_under(server.base_url(), server.port()));
        // The Auth is built last, once the server answers and the endpoints lead to it.
        auth = std::make_unique<Auth>(config, store, texts, notifier);
        auth->set_prompts(prompts);
    }
    ~AuthWorld() {
        // The reverse of the constructor: the Auth goes while its server and endpoints still
        // stand, and the saved endpoints return at the end.
        auth.reset();
        server.stop();
        set_endpoints(saved);
    }

    // The browser's part of an embedded sign-in: the address the sign-in page redirects to.
    std::string redirect_for(const std::string& login) {
        accounts->auto_login = login;
        const std::string address = auth->start_auth();
        // The redirect is left unfollowed because its address is the result wanted here; without a
        // location header the answer is an empty string.
        const auto answer = http::get(address, {.follow_redirects = false});
        return answer.header("location").value_or("");
    }
    size_t token_requests() const { return server.request_count("/microsoft_login/oauth20_token.srf"); }

    TempDir dir;
    mirror::LoopbackServer server;
    std::shared_ptr<mirror::AccountWorld> accounts = std::make_shared<mirror::AccountWorld>();
    Endpoints saved;
    Config config{ConfigPlace{.filename = dir.path() / "config.json"}};
    SignInTexts texts;
    Profiles store{texts, dir.path() / "profiles.json", crypto::Fernet::generate_key()};
    SignInNotices notifier;
    std::shared_ptr<SignInPromptsRecord> prompts = std::make_shared<SignInPromptsRecord>();
    std::unique_ptr<Auth> auth;
};

}  // namespace quelt::test
