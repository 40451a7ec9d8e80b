// The real sign-in window: its own program started with the runner switch, showing the mirror's
// sign-in page in its browser engine (offscreen), against the Auth that waits for it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "account_world.h"
#include "base/process/process_run.h"
#include "engine/auth/auth.h"
#include "engine/auth/runner_result.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "loopback_server.h"
#include "mirror_server.h"
#include "support/temp_dir.h"

#if defined(QUELT_LAUNCHER_PATH) && defined(QUELT_SIGN_IN_PROGRAM_PATH)

namespace quelt {
namespace {

class Texts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues&) const override { return key; }
};

class Notices : public Notifier {
public:
    void show_alert(const std::string& message, bool warning) override { shown.push_back((warning ? "warning:" : "") + message); }
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)> callback) override { callback(false); }
    std::vector<std::string> shown;
};

// The window process reads its endpoints from the file the launcher would give it.
struct WindowWorld {
    WindowWorld() {
        mirror::add_account_routes(server, accounts);
        server.start();
        saved = endpoints();
        set_endpoints(mirror::endpoints_under(server.base_url(), server.port()));
        server_endpoints_file = dir.path() / "endpoints.json";
        test::write_text(server_endpoints_file, endpoints().to_json().dump());
        setenv(ENDPOINTS_FILE_ENV, server_endpoints_file.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auth.set_runner_program(QUELT_SIGN_IN_PROGRAM_PATH);
    }
    ~WindowWorld() {
        unsetenv(ENDPOINTS_FILE_ENV);
        set_endpoints(saved);
    }
    void sign_in_as(const std::string& login) {
        std::lock_guard lock(accounts->mutex);
        accounts->auto_login = login;
    }

    test::TempDir dir;
    mirror::LoopbackServer server;
    std::shared_ptr<mirror::AccountWorld> accounts = std::make_shared<mirror::AccountWorld>();
    Endpoints saved;
    std::filesystem::path server_endpoints_file;
    Config config{ConfigPlace{.filename = dir.path() / "config.json"}};
    Texts texts;
    Notices notices;
    Profiles store{texts, dir.path() / "profiles.json", crypto::Fernet::generate_key()};
    Auth auth{config, store, texts, notices};
};

TEST(SignInWindow, RedirectIsCaughtBeforeItLoadsAndTheProfileIsStored) {
    WindowWorld w;
    w.sign_in_as("steve@example.com");
    const auto record = w.auth.authenticate_with_embedded_or_device_code();
    ASSERT_TRUE(record) << w.auth.last_auth_status() << " " << (w.notices.shown.empty() ? "" : w.notices.shown.back());
    EXPECT_EQ((*record)["name"], "QueltSteve");
    EXPECT_EQ(w.auth.last_auth_status(), "ok");
    EXPECT_TRUE(w.notices.shown.empty());
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_desktop.srf"), 0u) << "the redirect page is never loaded";
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_connect.srf"), 0u) << "no device code needed";
    EXPECT_EQ(w.store.get_profile("QueltSteve")["id"], "8667ba71b85a4004af54457a9734eed7");
    EXPECT_EQ(test::read_text(w.store.file()).find((*record)["access_token"].get<std::string>()), std::string::npos);
}

TEST(SignInWindow, ClosedWindowIsCancelledWithoutFallbackAndExitCodesHold) {
    WindowWorld w;
    const std::string start = w.auth.start_auth();
    const std::vector<std::string> window = {QUELT_SIGN_IN_PROGRAM_PATH, "--embedded-auth-runner"};
    // The launcher started with the switch, as before the window had a program of its own, hands
    // over to that program; the program takes the address first without the switch as well.
    const std::vector<std::string> launcher = {QUELT_LAUNCHER_PATH, "--embedded-auth-runner"};
    const std::vector<std::string> bare = {QUELT_SIGN_IN_PROGRAM_PATH};
    struct Case {
        const std::vector<std::string>& program;
        std::string address;
        int code;
        std::string status;
        std::string parent = {};
    } cases[] = {
        {window, start + "&close=1", 1, "cancelled"},
        {window, start + "&deny=1", 1, "denied"},
        {window, "   ", 2, "error"},
        // Started by another process than the one it names: that one is gone already.
        {window, start, 1, "cancelled", "--parent-pid=1"},
        {launcher, start + "&deny=1", 1, "denied"},
        {launcher, "", 2, "error"},
        {bare, start + "&close=1", 1, "cancelled"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command = c.program;
        command.insert(command.end(), {c.address, "Sign in"});
        if (!c.parent.empty()) command.push_back(c.parent);
        const ProcessOutcome run = run_process(command, {}, std::chrono::seconds(60));
        EXPECT_EQ(run.exit_code, c.code) << command.front() << " " << c.address << ": " << run.output;
        const auto line = auth::find_result_line(run.output);
        ASSERT_TRUE(line) << run.output;
        EXPECT_EQ((*line)["status"], c.status) << command.front() << " " << c.address << ": " << run.output;
    }
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_desktop.srf"), 0u);

    // Through the flow: closing the window is one warning and no device code.
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->close_sign_in_page = true;
    }
    EXPECT_FALSE(w.auth.authenticate_with_embedded_or_device_code());
    EXPECT_EQ(w.auth.last_auth_status(), "cancelled");
    EXPECT_EQ(w.notices.shown, std::vector<std::string>{"warning:microsoft_auth_cancelled"});
    EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_connect.srf"), 0u);
}

// True once `pid` has ended: gone, or a zombie its new parent has not reaped yet.
bool process_ended(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

TEST(SignInWindow, TheWindowEndsWithTheProcessThatStartedIt) {
    WindowWorld w;
    const std::string start = w.auth.start_auth();  // the account list: a person would choose here
    const auto may_end = w.dir.path() / "parent-may-end";
    // The parent starts the window, tells its pid and ends once the window shows the page.
    const std::string script =
        "\"$0\" --embedded-auth-runner \"$1\" 'Sign in' --parent-pid=$$ >/dev/null 2>&1 &\n"
        "echo $!\n"
        "while [ ! -e \"$2\" ]; do sleep 0.1; done\n";
    auto parent = std::async(std::launch::async, [&] {
        return run_process({"/bin/sh", "-c", script, QUELT_SIGN_IN_PROGRAM_PATH, start, may_end.string()}, {},
                           std::chrono::seconds(120));
    });
    const auto shown_by = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (w.server.request_count("/microsoft_login/oauth20_authorize.srf") == 0 && std::chrono::steady_clock::now() < shown_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GT(w.server.request_count("/microsoft_login/oauth20_authorize.srf"), 0u) << "the window never showed the page";
    test::write_text(may_end, "");
    const ProcessOutcome ended = parent.get();
    ASSERT_TRUE(ended.ok()) << ended.output;
    const long window = std::stol(ended.output);

    const auto gone_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!process_ended(window) && std::chrono::steady_clock::now() < gone_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool ended_with_parent = process_ended(window);
    if (!ended_with_parent) ::kill(static_cast<pid_t>(window), SIGKILL);
    EXPECT_TRUE(ended_with_parent) << "the window outlived the process that started it";
}

// True when the file names `text` anywhere, as an executable names each library it needs.
bool file_names(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::string window;
    std::vector<char> chunk(1 << 20);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        // The tail of the previous chunk stays, so a name across two chunks is still found.
        window.erase(0, window.size() > text.size() ? window.size() - text.size() : 0);
        window.append(chunk.data(), static_cast<size_t>(in.gcount()));
        if (window.find(text) != std::string::npos) return true;
    }
    return false;
}

// The browser engine's libraries start their engine in every program that links them: it slowed
// every start of the launcher several times over when the window was part of it.
TEST(SignInWindow, OnlyTheWindowsProgramLinksTheBrowserEngine) {
    EXPECT_TRUE(file_names(QUELT_SIGN_IN_PROGRAM_PATH, "libQt6WebEngine"));
    EXPECT_FALSE(file_names(QUELT_LAUNCHER_PATH, "libQt6WebEngine"));
}

}  // namespace
}  // namespace quelt

#endif
