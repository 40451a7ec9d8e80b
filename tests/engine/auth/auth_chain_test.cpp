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

// Takes sign-in from the login address to a stored profile, then tests the helpers for redirects,
// tokens, redaction and query parameters directly. A sign-in has to be pending before a redirect
// yields a code, and the redirect must carry that sign-in's state. The outcome is read from
// last_auth_status: "ok", "refused" for an account that is turned down, or "error" for a redirect
// that is not accepted. Endpoints are shared by the whole process, so tests that need another
// server copy the current set, change the login address and install the copy.
TEST(AuthSignIn, RedirectCodeBecomesAStoredProfileWithEncryptedTokens) {
    AuthWorld w;
    const std::string login_url = w.auth->login_url();
    const std::string redirect = w.redirect_for("steve@example.com");
    ASSERT_TRUE(auth::is_desktop_redirect(redirect)) << redirect;

    // The address carries the parameters in their order, with a challenge of the verifier.
    const auto params = url::parse_query(url::split(w.auth->login_url()).query);
    // The names go into a vector, not a set or map, because their order is part of what is
    // checked.
    std::vector<std::string> names;
    for (const auto& [name, value] : params) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "response_type", "response_mode", "redirect_uri", "scope", "state",
                                               "code_challenge", "code_challenge_method", "prompt", "ui_locales"}));
    EXPECT_EQ(url::first(params, "client_id"), "00000000402b5328");
    EXPECT_EQ(url::first(params, "prompt"), "select_account");
    EXPECT_EQ(url::first(params, "state").size(), 32u);

    auto record = w.auth->complete_auth_from_input(redirect);
    // The assertion stops the test here on failure, since the lines below dereference the record.
    ASSERT_TRUE(record) << w.auth->last_auth_status();
    EXPECT_EQ(w.auth->last_auth_status(), "ok");
    EXPECT_FALSE(w.auth->has_pending_sign_in());
    EXPECT_EQ((*record)["name"], "QueltSteve");
    EXPECT_EQ((*record)["id"], "8667ba71b85a4004af54457a9734eed7");
    EXPECT_EQ((*record)["xuid"], "2535428519123456");
    // expires_at is an absolute time in seconds, not a lifetime. The lower bound leaves room for
    // the time the exchange itself takes.
    EXPECT_GT((*record)["expires_at"].get<std::int64_t>(), auth::now_seconds() + 80000);

    // The raw file must not contain the token, while get_profile must return it unchanged.
    // Together the two checks show that encryption happens on writing and is undone on reading.
    const std::string on_disk = test::read_text(w.store.file());
    EXPECT_EQ(on_disk.find((*record)["access_token"].get<std::string>()), std::string::npos);
    const json stored = w.store.get_profile("QueltSteve");
    EXPECT_EQ(stored["access_token"], (*record)["access_token"]);
    EXPECT_EQ(stored["default"], true) << "the first profile of all is the default";
    EXPECT_TRUE(w.auth->verify(stored));

    // A code is good for one exchange; the pending state is gone, so a replay is refused early.
    EXPECT_FALSE(w.auth->complete_auth_from_input(redirect, false));
    EXPECT_EQ(w.auth->last_auth_status(), "error");
}

TEST(AuthSignIn, OnlyTheDesktopRedirectWithThisSignInsStateGivesACode) {
    AuthWorld w;
    const std::string base = auth::desktop_redirect_url();
    EXPECT_FALSE(w.auth->_extract_auth_code(base + "?code=abc&state=x")) << "no sign-in is pending";
    // From here a state is pending. It is read back out of the login address so that the rows can
    // use it whole, shortened or lengthened.
    w.auth->start_auth();
    const std::string state = url::first(url::parse_query(url::split(w.auth->login_url()).query), "state");
    const url::Parts own = url::split(base);
    // Port and path stay the same and the host name alone differs, so this address can be refused
    // for nothing but its host.
    const std::string other_host = "http://localhost:" + own.port + own.path;
    // An empty code means the input is refused. A state one character short or one too long is
    // turned down, so the comparison must be exact, and a redirect that reports an error gives no
    // code even with the right state.
    struct Case {
        std::string input;
        std::optional<std::string> code;
    } cases[] = {
        {base + "?code=abc&state=" + state, "abc"},
        {base + "#code=frag&state=" + state, "frag"},                        // parameters in the fragment
        {"  " + base + "?code=abc&state=" + state + "  ", "abc"},
        {"M.C507_bare", std::nullopt},                                       // a bare code has no state
        {base + "?code=abc", std::nullopt},                                  // nor has this
        {base + "?code=abc&state=", std::nullopt},
        {base + "?code=abc&state=" + state.substr(1), std::nullopt},
        {base + "?code=abc&state=" + state + "x", std::nullopt},
        {base + "?code=abc&state=someone-else", std::nullopt},
        {other_host + "?code=abc&state=" + state, std::nullopt},             // the right path elsewhere
        {base + "/../../elsewhere?code=abc&state=" + state, std::nullopt},
        {base + "?error=access_denied&error_description=The+user+said+no&state=" + state, std::nullopt},
        {base + "?state=" + state, std::nullopt},
        {"   ", std::nullopt},
    };
    // The rows run against one pending sign-in. Three of them succeed in turn, so extracting a
    // code does not use up the state.
    for (const auto& c : cases) EXPECT_EQ(w.auth->_extract_auth_code(c.input), c.code) << c.input;

    // Through the flow: a redirect of another sign-in is refused and exchanges nothing.
    const std::string foreign = w.redirect_for("steve@example.com");
    // Starting again replaces the pending state, which leaves the redirect fetched just before
    // with an outdated one.
    w.auth->start_auth();
    EXPECT_FALSE(w.auth->complete_auth_from_input(foreign, false));
    EXPECT_EQ(w.auth->last_auth_status(), "error");
    // No token request at all shows that the state is checked before anything is sent.
    EXPECT_EQ(w.token_requests(), 0u);
}

TEST(AuthSignIn, TheWindowStaysOnTheSignInHosts) {
    AuthWorld w;
    using auth::SignInNavigation;
    // The mirror's own login address comes from the configured endpoints, so the window rule has
    // to follow them as well as the public Microsoft hosts.
    const url::Parts login = url::split(endpoints().microsoft_login);
    const std::string own = "http://127.0.0.1:" + login.port;
    // followed_link tells a link the user clicked from a move the page made by itself. It matters
    // for foreign https addresses, which open outside when clicked and are refused otherwise;
    // http, file and javascript addresses are refused even when clicked. The look-alike hosts show
    // that a domain must match at a dot: "evil-live.com" ends in "live.com" but is not below it.
    // Letter case and a final dot in the host make no difference.
    struct Case {
        std::string address;
        bool followed_link;
        SignInNavigation expected;
    } cases[] = {
        {w.auth->start_auth(), false, SignInNavigation::stay},
        {own + "/microsoft_login/ppsecure/post.srf", false, SignInNavigation::stay},
        {"https://login.live.com/oauth20_authorize.srf", false, SignInNavigation::stay},
        {"https://account.live.com/proofs/Add", false, SignInNavigation::stay},
        {"https://LOGIN.microsoftonline.com./common", false, SignInNavigation::stay},
        {"http://login.live.com/oauth20_authorize.srf", false, SignInNavigation::refuse},   // not https
        {"https://evil-live.com/", false, SignInNavigation::refuse},
        {"https://live.com.evil.test/", false, SignInNavigation::refuse},
        {"http://localhost:" + login.port + "/microsoft_login/", false, SignInNavigation::refuse},  // another host
        {"http://127.0.0.1:1/microsoft_login/", false, SignInNavigation::refuse},           // another port
        {"https://example.com/terms", true, SignInNavigation::open_outside},
        {"https://example.com/terms", false, SignInNavigation::refuse},                   // not the user's doing
        {"http://example.com/terms", true, SignInNavigation::refuse},
        {"file:///etc/passwd", true, SignInNavigation::refuse},
        {"javascript:alert(1)", true, SignInNavigation::refuse},
        {"about:blank", false, SignInNavigation::refuse},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::sign_in_navigation(c.address, c.followed_link), c.expected) << c.address;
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
        // A new world for each account keeps the notifications and the store free of the previous
        // case, so exact equality can be checked below.
        AuthWorld w;
        EXPECT_FALSE(w.auth->complete_auth_from_input(w.redirect_for(c.login)));
        EXPECT_EQ(w.auth->last_auth_status(), "refused");
        // Comparing the whole list also rules out a second message for the same refusal.
        EXPECT_EQ(w.notifier.all(), std::vector<std::string>{"warning:microsoft_auth_failed: " + c.key}) << c.login;
        EXPECT_TRUE(w.store.get_all_profiles().empty());
        try {
            // Calls the chain directly with a token the mirror does not know. It has to stop at
            // the first Xbox step, and the kind of error sends the user back to signing in.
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
    // A second server stands in for the token address alone, so its request count holds nothing
    // but the attempts of this exchange.
    mirror::LoopbackServer busy;
    busy.server().Post("/oauth20_token.srf", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("{\"error\":\"temporarily_unavailable\",\"refresh_token\":\"leak\"}", "application/json");
    });
    busy.start();
    // Copying the current endpoints leaves the remaining addresses as they were; only the token
    // exchange is sent to the busy server.
    Endpoints pointed = endpoints();
    pointed.microsoft_login = busy.base_url();
    set_endpoints(pointed);
    std::vector<double> pauses;
    // The replacement records each pause instead of waiting, which keeps the test fast and makes
    // the lengths comparable.
    w.auth->set_retry_sleep([&](double seconds) { pauses.push_back(seconds); });
    try {
        w.auth->_exchange_code_for_tokens("code");
        FAIL();
    } catch (const AuthError& e) {
        const std::string message = e.what();
        // rfind with position 0 can match at the start alone, so this checks how the message
        // begins.
        EXPECT_EQ(message.rfind("microsoft token exchange failed: HTTP 503 ", 0), 0u) << message;
        EXPECT_EQ(message.find("leak"), std::string::npos) << "tokens in error answers are redacted";
        // A 503 counts as transient, unlike the 400 in the test above, which calls for a new
        // sign-in.
        EXPECT_EQ(e.kind(), ErrorKind::transient);
    }
    // Three requests are the first attempt and two retries. The pause doubles from 0.6 to 1.2
    // seconds, and none follows the last failure because nothing is tried after it.
    EXPECT_EQ(busy.request_count("/oauth20_token.srf"), 3u);
    EXPECT_EQ(pauses, (std::vector<double>{0.6, 1.2}));
}

TEST(AuthTokens, FreshnessClaimsAndRedaction) {
    // The time is read once and passed in, so the rows at the boundary cannot shift while the test
    // runs.
    const auto now = auth::now_seconds();
    // A token is fresh when more than 300 seconds remain: 300 is too few, 301 is enough. The
    // expiry may be a whole number, a fraction or digits in a string; null, other text and past
    // times count as not fresh.
    struct Case {
        json expires_at;
        bool fresh;
    } cases[] = {
        {now + 300, false}, {now + 301, true}, {std::to_string(now + 4000), true}, {double(now) + 900.7, true},
        {nullptr, false},   {"soon", false},   {now - 10, false},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::is_token_fresh({{"expires_at", c.expires_at}}, now), c.fresh) << c.expires_at;
    // A profile without an expiry is treated like an expired one, so it leads to a refresh and not
    // to an exception.
    EXPECT_FALSE(auth::is_token_fresh(json::object(), now));

    const std::string token = mirror::make_game_token("2535400000000001", 1900000000, "n");
    EXPECT_EQ(auth::decode_claims(token)["xuid"], "2535400000000001");
    EXPECT_EQ(auth::decode_claims(token)["exp"], 1900000000);
    // A malformed token gives an empty object instead of throwing, so callers can look up claims
    // without a handler.
    EXPECT_EQ(auth::decode_claims("not.a-token!.x"), json::object());

    const std::string verifier = auth::make_code_verifier();
    // 96 characters lie within the 43 to 128 that PKCE allows for a verifier, and the next check
    // holds each one to the permitted alphabet.
    EXPECT_EQ(verifier.size(), 96u);
    EXPECT_EQ(verifier.find_first_not_of(auth::PKCE_CHARACTERS), std::string::npos);

}

TEST(AuthRedaction, SecretsGoInEveryFormAndTheRestStaysReadable) {
    // The rows cover JSON members, JSON escaped inside a JSON string, form data, addresses and
    // headers. A name has to match as a whole, so user_code and passcode stay, and the number in
    // "code":400 stays where a string would go. An escaped quote does not end a value, and a
    // string that is never closed is redacted to its end. Control characters turn into one space
    // each, so a carriage return and newline give two.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"b","user_code":"QL1"})",
         R"({"access_token":"<redacted>","refresh_token":"<redacted>","user_code":"QL1"})"},
        {R"({"accessToken" : "x\"y", "idToken":"z", "expires_in":3600})",
         R"({"accessToken" : "<redacted>", "idToken":"<redacted>", "expires_in":3600})"},
        {R"({"raw":"{\"access_token\":\"inner\",\"ok\":1}"})", R"({"raw":"{\"access_token\":\"<redacted>\",\"ok\":1}"})"},
        {"https://x/oauth20_desktop.srf?code=M.secret&state=s&lang=uk", "https://x/oauth20_desktop.srf?code=<redacted>&state=<redacted>&lang=uk"},
        {"access_token=EwA1&token_type=bearer&REFRESH_TOKEN=M.C5&scope=x", "access_token=<redacted>&token_type=bearer&REFRESH_TOKEN=<redacted>&scope=x"},
        {R"({"raw":"code_verifier=v1&client_secret=s2&password=p3"})",
         R"({"raw":"code_verifier=<redacted>&client_secret=<redacted>&password=<redacted>"})"},
        {"Authorization: Bearer eyJ.abc.def", "Authorization: Bearer <redacted>"},
        {"authorization: bearer eyJ.abc.def\r\nAccept: x", "authorization: bearer <redacted>  Accept: x"},
        {"sent bearer eyJ.abc to the service", "sent bearer <redacted> to the service"},
        {R"({"identityToken":"XBL3.0 x=123;eyJ"})", R"({"identityToken":"<redacted>"})"},
        {"identityToken=XBL3.0 x=123;eyJ", "identityToken=<redacted>"},
        {"header XBL3.0 x=123;eyJ end", "header XBL3.0 x=<redacted> end"},
        {R"({"Properties":{"RpsTicket":"d=EwA"}})", R"({"Properties":{"RpsTicket":"<redacted>"}})"},
        {"password: hunter2", "password: <redacted>"},
        // Prose and look-alike names stay as they are.
        {"error code: 5, passcode=3, tokens=2, encoded=1", "error code: 5, passcode=3, tokens=2, encoded=1"},
        {R"({"error":{"code":400,"state":null}})", R"({"error":{"code":400,"state":null}})"},
        {"line one\nline two\x01\x7f", "line one line two  "},
        {R"({"access_token":"unterminated)", R"({"access_token":"<redacted>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::redact(c.text), c.expected) << c.text;
    // The JSON form is written out compactly with its keys sorted. The byte FF is not valid UTF-8
    // and comes out as the replacement character EF BF BD, where a strict dump would throw.
    EXPECT_EQ(auth::redact(json{{"code", "c1"}, {"error", std::string("bad\xff")}}), "{\"code\":\"<redacted>\",\"error\":\"bad\xEF\xBF\xBD\"}");
}

// A hostile or broken service answering an error body of 64 KiB with one secret-named member:
// the record is cut, redacted in one pass, and the process keeps its stack.
TEST(AuthRedaction, HugeErrorBodyIsCutAndRedacted) {
    // A run of one letter makes leaks easy to find: any four neighbouring letters of the secret
    // that survive will match "QQQQ".
    const std::string secret(64 * 1024, 'Q');
    const std::string body = R"({"error":"invalid_grant","refresh_token":")" + secret + R"("})";
    const std::string out = auth::redact(body);
    EXPECT_EQ(out.find("QQQQ"), std::string::npos);
    // There is no closing quote after the marker. The cut falls inside the secret, so what remains
    // is an unterminated string, which must still be redacted.
    EXPECT_TRUE(out.starts_with(R"({"error":"invalid_grant","refresh_token":"<redacted>)")) << out.substr(0, 80);
    // The allowance of 64 covers the marker and the note that counts the bytes left out, which the
    // next line looks for.
    EXPECT_LT(out.size(), auth::REDACT_INPUT_CAP + 64);
    EXPECT_NE(out.find("more bytes"), std::string::npos);

    // Many small secrets follow the single large one. Searching for "code=1" finds any surviving
    // number that begins with 1, such as 1, 10 or 1999, so the check reaches well into the text.
    std::string many;
    for (int i = 0; i < 4000; ++i) many += "code=" + std::to_string(i) + "&";
    EXPECT_EQ(auth::redact(many).find("code=1"), std::string::npos);

    // The same body as the token endpoint's answer, all the way into the error's message.
    mirror::LoopbackServer broken;
    // The handler holds the body by reference while the server runs, so the body has to outlive
    // the server; declaring it earlier ensures that.
    broken.server().Post("/oauth20_token.srf", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 400;
        res.set_content(body, "application/json");
    });
    broken.start();
    AuthWorld w;
    Endpoints pointed = endpoints();
    pointed.microsoft_login = broken.base_url();
    set_endpoints(pointed);
    try {
        // This goes in through the refresh path, while the retry test used the code exchange, so
        // the error text of both is checked for leaked secrets.
        w.auth->_refresh_tokens("M.C5_old");
        FAIL() << "a refusal was taken for tokens";
    } catch (const AuthError& e) {
        EXPECT_EQ(std::string(e.what()).find("QQQQ"), std::string::npos);
    }
}

TEST(AuthTokens, AddingParametersKeepsOrderReplacesAndRemoves) {
    // The first "a" is replaced where it stands and the second is dropped, an empty value removes
    // "b", and the new "c" goes last, ahead of the fragment. The space in "x y" is written as a
    // plus sign.
    EXPECT_EQ(url::add_params("https://h/p?a=1&b=&a=3#f", {{"a", "x y"}, {"c", "2"}, {"b", ""}}), "https://h/p?a=x+y&c=2#f");
    // An ampersand or equals sign inside a value is escaped, since it would otherwise read as the
    // start of another parameter.
    EXPECT_EQ(url::add_params("https://h/p", {{"q", "a&b=c"}}), "https://h/p?q=a%26b%3Dc");
    EXPECT_TRUE(auth::is_desktop_redirect(auth::desktop_redirect_url() + "/?code=1"));

    // The default endpoints hold the public login host, which the next checks need. The current
    // set is kept and put back at the end because later tests in the same process read it too.
    const Endpoints saved = endpoints();
    set_endpoints(Endpoints{});
    // Scheme, host and path are compared without regard to case, and a final dot on the host or a
    // slash after the path is accepted.
    EXPECT_TRUE(auth::is_desktop_redirect("HTTPS://Login.Live.COM./OAUTH20_desktop.srf/?code=1"));
    // The three refusals each change one part: the host continues past the real name, the scheme
    // is not a web one, or the path is that of another page.
    EXPECT_FALSE(auth::is_desktop_redirect("https://login.live.com.evil.example/oauth20_desktop.srf?code=1"));
    EXPECT_FALSE(auth::is_desktop_redirect("ftp://login.live.com/oauth20_desktop.srf?code=1"));
    EXPECT_FALSE(auth::is_desktop_redirect("https://login.live.com/oauth20_authorize.srf?code=1"));
    set_endpoints(saved);
}

}  // namespace
}  // namespace quelt
