// Sign-in against the mirror's account services: the code exchange with PKCE, the Xbox chain and
// its refusals, the request routine's retries, and the pieces a redirect is read with.
#include <gtest/gtest.h>

#include "auth_world.h"
#include "base/crypto/digest.h"
#include "base/text/url_parts.h"
#include "engine/auth/auth_constants.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/redact.h"
#include "engine/auth/sign_in_tokens.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

using test::AuthWorld;

TEST(AuthSignIn, RedirectCodeBecomesAStoredProfileWithEncryptedTokens) {
    AuthWorld w;
    const std::string login_url = w.auth->login_url();
    const std::string redirect = w.redirect_for("steve@example.com");
    ASSERT_TRUE(auth::is_desktop_redirect(redirect)) << redirect;

    // The address carries the parameters in their order, with a challenge of the verifier.
    const auto params = url::parse_query(url::split(w.auth->login_url()).query);
    std::vector<std::string> names;
    for (const auto& [name, value] : params) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "response_type", "response_mode", "redirect_uri", "scope", "state",
                                               "code_challenge", "code_challenge_method", "prompt", "ui_locales"}));
    EXPECT_EQ(url::first(params, "client_id"), "00000000402b5328");
    EXPECT_EQ(url::first(params, "prompt"), "select_account");
    EXPECT_EQ(url::first(params, "state").size(), 32u);

    auto record = w.auth->complete_auth_from_input(redirect);
    ASSERT_TRUE(record) << w.auth->last_auth_status();
    EXPECT_EQ(w.auth->last_auth_status(), "ok");
    EXPECT_FALSE(w.auth->has_pending_sign_in());
    EXPECT_EQ((*record)["name"], "QueltSteve");
    EXPECT_EQ((*record)["id"], "8667ba71b85a4004af54457a9734eed7");
    EXPECT_EQ((*record)["xuid"], "2535428519123456");
    EXPECT_GT((*record)["expires_at"].get<std::int64_t>(), auth::now_seconds() + 80000);

    const std::string on_disk = test::read_text(w.store.file());
    EXPECT_EQ(on_disk.find((*record)["access_token"].get<std::string>()), std::string::npos);
    const json stored = w.store.get_profile("QueltSteve");
    EXPECT_EQ(stored["access_token"], (*record)["access_token"]);
    EXPECT_EQ(stored["default"], false);
    EXPECT_TRUE(w.auth->verify(stored));

    // A code is good for one exchange; the pending state is gone, so a replay is refused early.
    EXPECT_FALSE(w.auth->complete_auth_from_input(redirect, false));
    EXPECT_EQ(w.auth->last_auth_status(), "error");
}

TEST(AuthSignIn, ExtractAuthCodeReadsQueryFragmentStateAndErrors) {
    AuthWorld w;
    w.auth->start_auth();
    const std::string state = url::first(url::parse_query(url::split(w.auth->login_url()).query), "state");
    const std::string base = auth::desktop_redirect_url();
    struct Case {
        std::string input;
        std::optional<std::string> code;
    } cases[] = {
        {"  M.C507_bare  ", "M.C507_bare"},                        // a bare code needs no state
        {base + "?code=abc&state=" + state, "abc"},
        {base + "#code=frag&state=" + state, "frag"},              // parameters in the fragment
        {base + "?code=abc", "abc"},                               // a missing state is accepted
        {base + "?code=abc&state=someone-else", std::nullopt},     // a foreign state is not
        {base + "?error=access_denied&error_description=The+user+said+no&state=" + state, std::nullopt},
        {base + "?state=" + state, std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(w.auth->_extract_auth_code(c.input), c.code) << c.input;
}

TEST(AuthSignIn, RefusedAccountsGetTheirOwnMessages) {
    struct Case {
        std::string login;
        std::string key;
        std::string logged;
    } cases[] = {
        {"nogame@example.com", "microsoft_auth_no_game", "Account does not own Minecraft"},
        {"noxbox@example.com", "microsoft_auth_xerr_no_xbox", "no Xbox profile"},
        {"child@example.com", "microsoft_auth_xerr_child", "2148916238"},
        {"region@example.com", "microsoft_auth_xerr_region", "country"},
    };
    for (const auto& c : cases) {
        AuthWorld w;
        EXPECT_FALSE(w.auth->complete_auth_from_input(w.redirect_for(c.login)));
        EXPECT_EQ(w.auth->last_auth_status(), "error");
        EXPECT_EQ(w.notifier.all(), std::vector<std::string>{"warning:microsoft_auth_failed: " + c.key}) << c.login;
        EXPECT_TRUE(w.store.get_all_profiles().empty());
        try {
            w.auth->_build_minecraft_profile({{"access_token", "unknown"}});
            FAIL() << "an unknown Microsoft token passed the chain";
        } catch (const AuthError& e) {
            EXPECT_NE(std::string(e.what()).find("xbox authenticate failed: HTTP 400"), std::string::npos) << e.what();
            EXPECT_EQ(e.kind(), ErrorKind::needs_sign_in);
        }
    }
}

TEST(AuthRequests, ServerErrorsAreRetriedTwiceWithGrowingPauses) {
    AuthWorld w;
    mirror::LoopbackServer busy;
    busy.server().Post("/oauth20_token.srf", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("{\"error\":\"temporarily_unavailable\",\"refresh_token\":\"leak\"}", "application/json");
    });
    busy.start();
    Endpoints pointed = endpoints();
    pointed.microsoft_login = busy.base_url();
    set_endpoints(pointed);
    std::vector<double> pauses;
    w.auth->set_retry_sleep([&](double seconds) { pauses.push_back(seconds); });
    try {
        w.auth->_exchange_code_for_tokens("code");
        FAIL();
    } catch (const AuthError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("microsoft token exchange failed: HTTP 503 ", 0), 0u) << message;
        EXPECT_EQ(message.find("leak"), std::string::npos) << "tokens in error answers are redacted";
        EXPECT_EQ(e.kind(), ErrorKind::transient);
    }
    EXPECT_EQ(busy.request_count("/oauth20_token.srf"), 3u);
    EXPECT_EQ(pauses, (std::vector<double>{0.6, 1.2}));
}

TEST(AuthTokens, FreshnessClaimsAndRedaction) {
    const auto now = auth::now_seconds();
    struct Case {
        json expires_at;
        bool fresh;
    } cases[] = {
        {now + 300, false}, {now + 301, true}, {std::to_string(now + 4000), true}, {double(now) + 900.7, true},
        {nullptr, false},   {"soon", false},   {now - 10, false},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::is_token_fresh({{"expires_at", c.expires_at}}, now), c.fresh) << c.expires_at;
    EXPECT_FALSE(auth::is_token_fresh(json::object(), now));

    const std::string token = mirror::make_game_token("2535400000000001", 1900000000, "n");
    EXPECT_EQ(auth::decode_claims(token)["xuid"], "2535400000000001");
    EXPECT_EQ(auth::decode_claims(token)["exp"], 1900000000);
    EXPECT_EQ(auth::decode_claims("not.a-token!.x"), json::object());

    const std::string verifier = auth::make_code_verifier();
    EXPECT_EQ(verifier.size(), 96u);
    EXPECT_EQ(verifier.find_first_not_of(auth::PKCE_CHARACTERS), std::string::npos);

    EXPECT_EQ(auth::redact(json{{"access_token", "a"}, {"refresh_token", "b"}, {"user_code", "QL1"}}),
              R"({"access_token":"<redacted>","refresh_token":"<redacted>","user_code":"QL1"})");
    EXPECT_EQ(auth::redact(std::string("https://x/oauth20_desktop.srf?code=M.secret&state=s")),
              "https://x/oauth20_desktop.srf?code=<redacted>&state=s");
    EXPECT_EQ(auth::redact(std::string("Authorization: Bearer eyJ.abc.def")), "Authorization: Bearer <redacted>");
}

TEST(AuthTokens, AddingParametersKeepsOrderReplacesAndRemoves) {
    EXPECT_EQ(url::add_params("https://h/p?a=1&b=&a=3#f", {{"a", "x y"}, {"c", "2"}, {"b", ""}}), "https://h/p?a=x+y&c=2#f");
    EXPECT_EQ(url::add_params("https://h/p", {{"q", "a&b=c"}}), "https://h/p?q=a%26b%3Dc");
    EXPECT_TRUE(auth::is_desktop_redirect(auth::desktop_redirect_url() + "/?code=1"));

    const Endpoints saved = endpoints();
    set_endpoints(Endpoints{});
    EXPECT_TRUE(auth::is_desktop_redirect("HTTPS://Login.Live.COM./OAUTH20_desktop.srf/?code=1"));
    EXPECT_FALSE(auth::is_desktop_redirect("https://login.live.com.evil.example/oauth20_desktop.srf?code=1"));
    EXPECT_FALSE(auth::is_desktop_redirect("ftp://login.live.com/oauth20_desktop.srf?code=1"));
    EXPECT_FALSE(auth::is_desktop_redirect("https://login.live.com/oauth20_authorize.srf?code=1"));
    set_endpoints(saved);
}

}  // namespace
}  // namespace quelt
