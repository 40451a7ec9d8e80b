// The interactive flows and the refresh against the mirror: the device code with its polling
// answers, the sign-in window's outcomes (runner programs stand in for the window here; the real
// window is tested with the launcher executable), the sign-in lock, and token refresh under load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "auth_world.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/sign_in_tokens.h"

namespace quelt {
namespace {

using test::AuthWorld;
using Clock = std::chrono::steady_clock;

// A runner that prints `output` and exits with `code`, as the sign-in window would.
std::filesystem::path fake_runner(const test::TempDir& dir, const std::string& output, int code = 1) {
    // The script keeps one fixed name in the test's folder, so writing to the returned path later
    // changes what the program does without handing a new path to set_runner_program().
    const auto path = dir.path() / "runner.sh";
    // The answer stands between two other lines, so it has to be picked out of the output instead
    // of being parsed as the whole of it. `output` goes between the shell's single quotes: the
    // double quotes of JSON pass unchanged, but a single quote in it would end the argument early.
    test::write_text(path, "#!/bin/sh\nprintf '%s\\n' 'starting' '" + output + "' 'trailing text'\nexit " + std::to_string(code) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(DeviceCodeFlow, ConfirmedAfterPendingAndSlowDownCreatesTheProfile) {
    AuthWorld w;
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->device_poll_script = {"authorization_pending", "slow_down"};
    }
    const auto started = Clock::now();
    auto record = w.auth->authenticate_with_device_code();
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_TRUE(record) << w.auth->last_auth_status();
    EXPECT_EQ(w.auth->last_auth_status(), "ok");
    // Two scripted answers, then the confirmation the mirror gives once the script is used up: 2 +
    // 1 = 3.
    EXPECT_EQ(w.token_requests(), 3u);
    // A lower bound, since a loaded machine may take longer. A flow that ignored slow_down would
    // ask again after 1 s and end near 2 s, below the bound.
    EXPECT_GE(took, 4.0) << "waits 1 s after pending, then 1 + 2 s after slow_down";
    EXPECT_EQ(w.store.get_profile("QueltSteve")["id"], "8667ba71b85a4004af54457a9734eed7");
    EXPECT_EQ(w.prompts->opened, 1);
    EXPECT_EQ(w.prompts->closed, 1);
    EXPECT_TRUE(w.prompts->shown.user_code.starts_with("QL"));
    // The browser gets the same address the dialog shows, and gets it once; opening it again with
    // each poll would make this list longer.
    EXPECT_EQ(w.prompts->opened_addresses, std::vector<std::string>{w.prompts->shown.page});
    EXPECT_TRUE(w.notifier.all().empty());
}

TEST(DeviceCodeFlow, CancelEndsWithinOneIntervalAndDenialIsReported) {
    AuthWorld w;
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->device_interval = 5;
        // Fifty pending answers at 5 s apart last over four minutes (50 * 5 = 250 s), so the flow
        // cannot end by itself before the test cancels it.
        w.accounts->device_poll_script = std::vector<std::string>(50, "authorization_pending");
    }
    // The flow blocks its caller until it ends, so it runs on a thread of its own while this one
    // plays the user.
    auto flow = std::async(std::launch::async, [&] { return w.auth->authenticate_with_device_code(); });
    while (true) {
        {
            std::lock_guard lock(w.prompts->mutex);
            // The recorder stores `shown` before it raises `opened`, both under this mutex. A
            // nonzero count therefore means that the prompt and its cancel function have arrived;
            // going on earlier could reach for a cancel that is not there yet.
            if (w.prompts->opened) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A second start while this one runs returns at once, silently.
    EXPECT_FALSE(w.auth->authenticate_with_embedded_or_device_code());
    // The status belongs to the Auth, not to one call: the turned-away start writes "busy" here,
    // and the flow still running replaces it with its own result when it ends.
    EXPECT_EQ(w.auth->last_auth_status(), "busy");
    const auto cancelled_at = Clock::now();
    w.prompts->shown.cancel();
    EXPECT_FALSE(flow.get());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - cancelled_at).count(), 5.0);
    EXPECT_EQ(w.auth->last_auth_status(), "cancelled");
    // The whole list is compared, so this also proves that the turned-away second start added no
    // notice.
    EXPECT_EQ(w.notifier.all(), std::vector<std::string>{"warning:microsoft_auth_cancelled"});
    EXPECT_TRUE(w.store.get_all_profiles().empty());

    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->device_poll_script = {"authorization_declined"};
    }
    // Run on the same Auth, this shows too that the cancelled flow gave up the sign-in lock; if it
    // were still held, the status would be "busy" and not "denied".
    EXPECT_FALSE(w.auth->authenticate_with_device_code());
    EXPECT_EQ(w.auth->last_auth_status(), "denied");
    EXPECT_EQ(w.notifier.all().back(), "warning:microsoft_auth_denied");
}

TEST(DeviceCodeFlow, WithoutADialogTheInstructionsNameThePlainPage) {
    AuthWorld w;
    // The recorder keeps the prompt even when it answers false, which is why the user code can
    // still be read from `shown` further down.
    w.prompts->dialog_works = false;
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->device_poll_script = {};
        // With an empty script the first poll is confirmed, here for an account that has no game.
        // The flow thus gets past its instructions and fails after the sign-in, which fixes both
        // the number and the order of the notices.
        w.accounts->device_login = "nogame@example.com";
    }
    EXPECT_FALSE(w.auth->authenticate_with_device_code());
    const auto alerts = w.notifier.all();
    ASSERT_EQ(alerts.size(), 2u);
    // SignInTexts renders a text as its key followed by the named values, so this pins the code
    // and the address a user would read. The address is the configured page without the code added
    // to it.
    EXPECT_EQ(alerts[0], "warning:microsoft_auth_device_code_instructions|code=" + w.prompts->shown.user_code +
                             "|url=" + endpoints().microsoft_device_login);
    EXPECT_EQ(alerts[1], "warning:microsoft_auth_failed: microsoft_auth_no_game");
    EXPECT_EQ(w.prompts->closed, 0) << "no dialog was opened, none is closed";
}

TEST(DeviceCodeFlow, OnlyASecurePageIsShownOrOpened) {
    // The service offers two addresses and the rows fix the choice between them: a secure complete
    // address is taken as given, else the code is added to a secure page, else the known page is
    // used. In the second row the javascript: address is passed over and the https page gets the
    // code.
    struct Case {
        std::string page, complete;
        std::string opened;  // "" for the known device-login page
    } cases[] = {
        {"http://example.test/link", "http://example.test/link?otc=1", ""},
        {"https://www.microsoft.com/link", "javascript:alert(1)", "https://www.microsoft.com/link?otc="},
        {"https://www.microsoft.com/link", "https://www.microsoft.com/link?otc=given", "https://www.microsoft.com/link?otc=given"},
        {"file:///etc/passwd", "", ""},
    };
    for (const auto& c : cases) {
        // A new world for each row keeps the recorded prompt and addresses free of those from the
        // row before.
        AuthWorld w;
        {
            std::lock_guard lock(w.accounts->mutex);
            w.accounts->device_poll_script = {};
            w.accounts->device_page = c.page;
            w.accounts->device_page_complete = c.complete;
        }
        ASSERT_TRUE(w.auth->authenticate_with_device_code()) << c.page;
        std::string expected = c.opened.empty() ? endpoints().microsoft_device_login : c.opened;
        if (expected.ends_with("otc=")) expected += w.prompts->shown.user_code;
        EXPECT_EQ(w.prompts->shown.page, expected) << c.page;
        EXPECT_EQ(w.prompts->opened_addresses, std::vector<std::string>{expected}) << c.page;
    }
}

TEST(EmbeddedFlow, RunnerOutcomesDecideBetweenProfileWarningAndFallback) {
    // `status` is the result of the whole call, not of the window. In the last three rows the
    // window fails, the device code takes over and succeeds, so they end in "ok"; a window that
    // was closed or refused ends the flow without that second way.
    struct Case {
        std::string name;
        std::string line;   // what the runner prints; "" for a runner that is missing
        std::string status; // after the whole flow
        std::vector<std::string> alerts;
    } cases[] = {
        {"closed window", R"({"status":"cancelled"})", "cancelled", {"warning:microsoft_auth_cancelled"}},
        {"refused", R"({"status":"denied","url":"x","error":"access_denied"})", "denied", {"warning:microsoft_auth_denied"}},
        {"no browser", R"({"status":"error","error":"webview_unavailable: none"})", "ok",
         {"alert:microsoft_auth_fallback_device_code"}},
        {"missing runner", "", "ok", {"alert:microsoft_auth_fallback_device_code"}},
        {"silent runner", "not json", "ok", {"alert:microsoft_auth_fallback_device_code"}},
    };
    for (const auto& c : cases) {
        AuthWorld w;
        {
            std::lock_guard lock(w.accounts->mutex);
            w.accounts->device_poll_script = {};
        }
        // The printed rows exit with 0 even when they report an error, so the outcome has to come
        // from the line and not from the exit code. The missing path covers a program that cannot
        // be started.
        w.auth->set_runner_program(c.line.empty() ? w.dir.path() / "no-such-runner" : fake_runner(w.dir, c.line, 0));
        auto record = w.auth->authenticate_with_embedded_or_device_code();
        EXPECT_EQ(w.auth->last_auth_status(), c.status) << c.name;
        EXPECT_EQ(record.has_value(), c.status == "ok") << c.name;
        // A successful device code adds no notice of its own, so the fallback rows expect the one
        // alert about the switch.
        EXPECT_EQ(w.notifier.all(), c.alerts) << c.name;
        EXPECT_FALSE(w.auth->has_pending_sign_in()) << c.name;
    }
}

TEST(EmbeddedFlow, RedirectFromTheRunnerIsExchangedAndAWindowLeftOpenTimesOut) {
    AuthWorld w;
    {
        std::lock_guard lock(w.accounts->mutex);
        // With a login set, the sign-in page answers with its redirect straight away, so a script
        // can go through it without a person typing anything.
        w.accounts->auto_login = "steve@example.com";
    }
    // The runner plays the browser: it follows the sign-in page to the redirect and reports it.
    const auto path = fake_runner(w.dir, "", 0);
    w.auth->set_runner_program(path);
    // fake_runner() was called for the path and its executable bit; this replaces the body. The
    // new script takes the sign-in address from its second argument, requests it without following
    // the redirect, and prints the redirect's target as the answer.
    test::write_text(path,
                     "#!/bin/sh\nurl=$(curl -s -o /dev/null -w '%{redirect_url}' \"$2\")\n"
                     "printf '{\"status\":\"ok\",\"url\":\"%s\"}\\n' \"$url\"\n");
    auto record = w.auth->authenticate_with_embedded_webview(true);
    ASSERT_TRUE(record) << w.auth->last_auth_status();
    EXPECT_EQ((*record)["name"], "QueltSteve");
    EXPECT_TRUE(w.notifier.all().empty());

    test::write_text(path, "#!/bin/sh\nsleep 30\n");
    // Half a second against a runner that sleeps for 30 s. The bound of 10 s below leaves time for
    // ending the process, yet still catches a flow that waits for the runner to finish.
    w.auth->set_embedded_timeout(std::chrono::milliseconds(500));
    const auto started = Clock::now();
    EXPECT_FALSE(w.auth->authenticate_with_embedded_webview(true));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 10.0);
    EXPECT_EQ(w.auth->last_auth_status(), "timeout");
    EXPECT_EQ(w.notifier.all().back(), "warning:microsoft_auth_timeout");
}

// The sign-in worked; Xbox or the game services refused the account. A second sign-in through the
// device code would end the same way, so the reason comes at once, alone.
TEST(EmbeddedFlow, RefusedAccountIsToldOnceWithoutASecondSignIn) {
    for (const std::string login : {"nogame@example.com", "child@example.com"}) {
        AuthWorld w;
        {
            std::lock_guard lock(w.accounts->mutex);
            w.accounts->auto_login = login;
        }
        const auto path = fake_runner(w.dir, "", 0);
        test::write_text(path,
                         "#!/bin/sh\nurl=$(curl -s -o /dev/null -w '%{redirect_url}' \"$2\")\n"
                         "printf '{\"status\":\"ok\",\"url\":\"%s\"}\\n' \"$url\"\n");
        w.auth->set_runner_program(path);
        EXPECT_FALSE(w.auth->authenticate_with_embedded_or_device_code()) << login;
        // "refused" is kept apart from "denied": denied is a no given at the sign-in itself,
        // refused comes after a sign-in that worked.
        EXPECT_EQ(w.auth->last_auth_status(), "refused") << login;
        const auto alerts = w.notifier.all();
        ASSERT_EQ(alerts.size(), 1u) << login;
        // The loop's two accounts fail for different reasons, so the comparison stops at the part
        // their messages share.
        EXPECT_TRUE(alerts[0].starts_with("warning:microsoft_auth_failed: microsoft_auth_")) << alerts[0];
        EXPECT_EQ(w.server.request_count("/microsoft_login/oauth20_connect.srf"), 0u) << "no device code was asked for";
        EXPECT_EQ(w.prompts->opened, 0);
        EXPECT_FALSE(w.auth->has_pending_sign_in());
    }
}

// Signs the first account in and returns its stored record.
json signed_in(AuthWorld& w) {
    // redirect_for() starts the sign-in and fetches its redirect, and complete_auth_from_input()
    // then exchanges it. Both have to use the same Auth, because it holds the pending sign-in
    // between the two steps.
    auto record = w.auth->complete_auth_from_input(w.redirect_for("steve@example.com"));
    // The fatal ASSERT macros need a function returning void, so failure is handed back as an
    // empty object, which callers can test with empty().
    if (!record) return json::object();
    return w.store.get_profile("QueltSteve");
}

TEST(TokenRefresh, TwoThreadsNearExpiryShareOneRefresh) {
    AuthWorld w;
    json profile = signed_in(w);
    ASSERT_FALSE(profile.empty());
    // The token has 299 s left and would still work, but that already counts as near expiry, so
    // both calls below want a refresh.
    ASSERT_TRUE(w.store.edit_profile("QueltSteve", {{"expires_at", auth::now_seconds() + 299}}).status);
    ASSERT_TRUE(w.store.set_default_profile("QueltSteve"));
    const std::string old_token = profile["access_token"];
    // Taken after the sign-in, whose code exchange goes to the same token address and would
    // otherwise be counted as a refresh.
    const size_t before = w.token_requests();

    auto first = std::async(std::launch::async, [&] { return w.auth->get_default_profile_data(); });
    auto second = std::async(std::launch::async, [&] { return w.auth->get_default_profile_data(); });
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(w.token_requests(), before + 1) << "one network chain for both";
    // This count runs from the start of the server: one request for the sign-in and one for the
    // shared refresh. A second chain would make it three.
    EXPECT_EQ(w.server.request_count("/game_services/minecraft/profile"), 2u);
    EXPECT_NE((*a)["access_token"], old_token);
    EXPECT_EQ((*a)["access_token"], (*b)["access_token"]);
    EXPECT_EQ(w.store.get_profile("QueltSteve")["access_token"], (*a)["access_token"]);
    EXPECT_EQ(w.store.get_profile("QueltSteve")["default"], true) << "the refresh keeps the default flag";

    // Fresh now: a launch makes no request at all.
    EXPECT_TRUE(w.auth->get_default_profile_data());
    EXPECT_EQ(w.token_requests(), before + 1);
}

// Signing in again to the account that is the default updates it in place: it stays the default
// (the side bar keeps its name and Play keeps working), and the first profile of all is the default.
TEST(SignInAgain, KeepsTheDefaultAndTheFirstProfileBecomesIt) {
    AuthWorld w;
    json alex = {{"name", "Alex"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
    const json first = signed_in(w);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first["default"], true) << "the first profile of all is the default";
    ASSERT_TRUE(w.store.create_profile("Alex", alex).status);
    // create_profile() writes the flag into the record it is given, which had no such member
    // before. A profile added later does not take over the default.
    EXPECT_EQ(alex["default"], false);

    // An expiry far in the past makes the new sign-in's own value easy to tell apart below.
    ASSERT_TRUE(w.store.edit_profile("QueltSteve", {{"expires_at", 1}}).status);
    const json again = signed_in(w);
    EXPECT_NE(again["access_token"], first["access_token"]);
    EXPECT_GT(auth::expires_at_of(again).value_or(0), auth::now_seconds());
    EXPECT_EQ(again["default"], true);
    // With no default profile, value_or() supplies a null value, so the comparison fails as an
    // ordinary expectation instead of reading an empty optional.
    EXPECT_EQ(w.store.get_default_profile().value_or(json())["name"], "QueltSteve");
    EXPECT_EQ(w.store.get_all_profiles().size(), 2u);
    const auto launch = w.auth->get_default_profile_data();
    ASSERT_TRUE(launch);
    // The new expiry leaves nothing to refresh, so the launch hands out exactly the token the
    // second sign-in stored.
    EXPECT_EQ((*launch)["access_token"], again["access_token"]);
    EXPECT_EQ((*launch)["xuid"], "2535428519123456");

    // Once another profile is the default, a new sign-in of this account leaves it so.
    ASSERT_TRUE(w.store.set_default_profile("Alex"));
    EXPECT_EQ(signed_in(w)["default"], false);
    EXPECT_EQ(w.store.get_default_profile().value_or(json())["name"], "Alex");
}

TEST(TokenRefresh, RevokedTokenVerifiesFalseAfterOneFailedRefresh) {
    AuthWorld w;
    const json profile = signed_in(w);
    ASSERT_FALSE(profile.empty());
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->revoke_all_tokens_of("steve@example.com");
    }
    const size_t before = w.token_requests();
    // The record's expiry still lies ahead, so its age says nothing is wrong; that the account's
    // tokens are gone has to be learned from the services. The one extra token request is the
    // refresh that fails.
    EXPECT_FALSE(w.auth->verify(profile));
    EXPECT_EQ(w.token_requests(), before + 1);
    EXPECT_EQ(w.store.get_profile("QueltSteve"), profile) << "a failed refresh changes nothing";
    try {
        w.auth->_refresh_tokens("revoked-or-unknown");
        // FAIL() returns from the test instead of throwing, so the handler below cannot swallow
        // it.
        FAIL() << "an unknown refresh token was accepted";
    } catch (const AuthError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::needs_sign_in) << e.what();
    }
    EXPECT_EQ(w.token_requests(), before + 2) << "a refused token is not asked again";
    // Offline profiles never refresh and never reach the network.
    const json offline = {{"name", "Alex"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
    EXPECT_EQ(w.auth->refresh_access_token(offline, true), offline);
    EXPECT_EQ(w.token_requests(), before + 2);
}

}  // namespace
}  // namespace quelt
