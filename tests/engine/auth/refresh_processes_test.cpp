// The window and the command line refreshing one account at once, as two real processes (this
// test program started twice in a helper role) against the mirror's account services. The
// service rotates refresh tokens, so only one of them may spend the stored one; the other has to
// wait and take the token the first stored, or start with nothing stale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <sstream>

#include "auth_world.h"
#include "base/process/process_run.h"
#include "engine/auth/sign_in_tokens.h"

namespace quelt {
namespace {

using test::AuthWorld;

constexpr const char* HELPER_ENV = "QUELT_TEST_REFRESH_HELPER";

// Runs only as a child of the test below: one launcher asking for the default profile to play.
TEST(RefreshAcrossProcesses, HelperRole) {
    const char* setup = std::getenv(HELPER_ENV);
    if (setup == nullptr) GTEST_SKIP() << "runs as the child of RefreshAcrossProcesses.BothEndWithOneFreshToken";
    std::istringstream lines(setup);
    std::string folder, key, base_url, port;
    std::getline(lines, folder);
    std::getline(lines, key);
    std::getline(lines, base_url);
    std::getline(lines, port);
    set_endpoints(mirror::endpoints_under(base_url, std::stoi(port)));
    test::SignInTexts texts;
    test::SignInNotices notices;
    Config config{ConfigPlace{.filename = std::filesystem::path(folder) / ("config-" + std::to_string(::getpid()) + ".json")}};
    Profiles store{texts, std::filesystem::path(folder) / "profiles.json", key};
    Auth auth(config, store, texts, notices);
    const auto profile = auth.get_default_profile_data();
    std::cout << "TOKEN=" << (profile ? text_member(*profile, "access_token") : std::string("none")) << std::endl;
}

std::string token_of(const ProcessOutcome& outcome) {
    const auto at = outcome.output.find("TOKEN=");
    if (at == std::string::npos) return {};
    return outcome.output.substr(at + 6, outcome.output.find('\n', at) - at - 6);
}

TEST(RefreshAcrossProcesses, BothEndWithOneFreshToken) {
    AuthWorld w;
    const std::string fernet_key = crypto::Fernet::generate_key();
    // The store of the test's own world has its own key; the two launchers share this one.
    Profiles shared{w.texts, w.dir.path() / "launchers" / "profiles.json", fernet_key};
    ASSERT_TRUE(w.auth->complete_auth_from_input(w.redirect_for("steve@example.com")));
    json record = w.store.get_profile("QueltSteve");
    record["expires_at"] = auth::now_seconds() + 60;  // inside the refresh leeway
    ASSERT_TRUE(shared.create_profile("QueltSteve", record).status);
    ASSERT_TRUE(shared.set_default_profile("QueltSteve"));
    {
        std::lock_guard lock(w.accounts->mutex);
        w.accounts->refresh_delay_ms = 1500;  // both launchers are inside the refresh at once
    }
    const size_t before = w.token_requests();

    const std::string setup = (w.dir.path() / "launchers").string() + "\n" + fernet_key + "\n" + w.server.base_url() + "\n" +
                             std::to_string(w.server.port()) + "\n";
    ::setenv(HELPER_ENV, setup.c_str(), 1);
    const std::vector<std::string> argv = {"/proc/self/exe", "--gtest_filter=RefreshAcrossProcesses.HelperRole"};
    auto first = std::async(std::launch::async, [&] { return run_process(argv, {}, std::chrono::seconds(120)); });
    auto second = std::async(std::launch::async, [&] { return run_process(argv, {}, std::chrono::seconds(120)); });
    const ProcessOutcome a = first.get(), b = second.get();
    ::unsetenv(HELPER_ENV);
    ASSERT_TRUE(a.ok()) << a.output;
    ASSERT_TRUE(b.ok()) << b.output;

    const std::string token_a = token_of(a), token_b = token_of(b);
    EXPECT_NE(token_a, record["access_token"].get<std::string>()) << a.output;
    EXPECT_EQ(token_a, token_b) << "the second launcher took the first one's token\n" << a.output << "\n" << b.output;
    EXPECT_EQ(w.token_requests(), before + 1) << "one refresh token spent, once";
    const json stored = Profiles(w.texts, shared.file(), fernet_key).get_profile("QueltSteve");
    EXPECT_EQ(stored["access_token"], token_a);
    EXPECT_EQ(stored["default"], true);
    EXPECT_TRUE(auth::is_token_fresh(stored, auth::now_seconds()));
    EXPECT_TRUE(w.auth->verify(stored)) << "the game services accept it";
}

}  // namespace
}  // namespace quelt
