/*
 * Plays the account services a game launcher signs in through, on a loopback HTTP server: the
 * Microsoft sign-in page and token endpoint, the two Xbox token steps, the game login and the
 * profile. A step looks up the token handed out by the step before in one of the maps of the
 * shared AccountWorld, which lead from token to account login, and issues the next one, so a
 * client has to walk the chain in order. The account behind the login decides where the chain
 * breaks off, through its xerr and owns_game values. Handlers lock world->mutex around their use
 * of the world, while the helpers and the AccountWorld methods take no lock themselves.
 */
#include "account_world.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "base/crypto/digest.h"
#include "base/text/url_parts.h"

namespace quelt::mirror {

namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* XBOX_SITE_NAME = "user.auth.xboxlive.com";
constexpr const char* XBOX_RELYING_PARTY = "http://auth.xboxlive.com";
// Compared as an exact string, so the closing slash counts here, while the Xbox relying party
// above has none.
constexpr const char* GAME_RELYING_PARTY = "rp://api.minecraftservices.com/";

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Formats whole seconds as UTC. The seven fraction digits are fixed text, so 0 gives
// 1970-01-01T00:00:00.0000000Z, which is 28 characters and fits the buffer with its closing NUL.
std::string iso_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would hand out a static one that handlers running
    // at the same time would share.
    gmtime_r(&t, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.0000000Z", &tm);
    return buffer;
}

void send_json(Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The token endpoint's error shape: error, error_description, error_codes, timestamp, ids.
void oauth_error(Response& res, const std::string& error, const std::string& description, int status = 400) {
    // The number in error_codes and the two ids are the same for every error, so a client can tell
    // errors apart only by the "error" text and the status.
    send_json(res,
              {{"error", error},
               {"error_description", description},
               {"error_codes", json::array({70000})},
               {"timestamp", iso_time(now_seconds())},
               {"trace_id", "00000000-0000-0000-0000-000000000000"},
               {"correlation_id", "00000000-0000-0000-0000-000000000000"}},
              status);
}

url::Params form_of(const Request& req) { return url::parse_query(req.body); }

// The S256 method of PKCE: the SHA-256 of the verifier in URL-safe base64 without padding. The 32
// digest bytes encode to 44 characters ending in one '=', and 43 remain. With the '=' left on, the
// result would never equal the challenge a client sends.
std::string pkce_challenge(const std::string& verifier) {
    std::string encoded = crypto::base64_encode(crypto::sha256(verifier), true);
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    return encoded;
}

// Microsoft token answer as the consumer token endpoint gives it.
json ms_token_answer(AccountWorld& world, const std::string& login) {
    // Issues a fresh pair of tokens for the login; the caller must hold world.mutex. The access
    // token is what the Xbox user step looks up in ms_tokens, the refresh token is what the next
    // refresh_token grant looks up. The hour in expires_in is only told to the client: no entry is
    // dropped by time.
    const std::string access = world.new_token("EwAIA+pvBAAU");
    const std::string refresh = world.new_token("M.C5");
    world.ms_tokens[access] = login;
    world.refresh_tokens[refresh] = login;
    return {{"token_type", "bearer"},
            {"expires_in", 3600},
            {"scope", "XboxLive.signin XboxLive.offline_access"},
            {"access_token", access},
            {"refresh_token", refresh},
            {"user_id", "0123456789abcdef"}};
}

// The body goes in as markup, so callers pass finished HTML such as links or a script.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{font-family:sans-serif;background:#f2f2f2;margin:40px}"
           "a{display:block;margin:12px 0;padding:12px;background:#0067b8;color:#fff;text-decoration:none;"
           "border-radius:4px}</style></head><body><h2>" +
           title + "</h2>" + body + "</body></html>";
}

// Two ways of signing in end at the same token endpoint: the authorize page, which gives the
// browser a code to redeem, and the device flow, where the client polls with a device code. The
// handlers capture the shared pointer by value, so the world lives as long as they do.
void add_microsoft_routes(LoopbackServer& server, const std::shared_ptr<AccountWorld>& world) {
    // The sign-in page: signs the chosen account in and sends the browser to the redirect address.
    server.get("/microsoft_login/oauth20_authorize.srf", [world](const Request& req, Response& res) {
        // Takes the query from the raw request target: "/a?state=x" gives "state=x", and a target
        // without '?' gives no parameters. The whole list is kept because the links of the account
        // page are built from it.
        const auto params = url::parse_query(req.target.find('?') == std::string::npos ? "" : req.target.substr(req.target.find('?') + 1));
        const std::string redirect = url::first(params, "redirect_uri");
        const std::string state = url::first(params, "state");
        // The error is shown as a page and not sent by redirect, since the redirect address may be
        // the very thing that is missing. A challenge is required because the token endpoint
        // compares it with a 43-character value, which an empty one could never match.
        if (redirect.empty() || url::first(params, "response_type") != "code" ||
            url::first(params, "code_challenge_method") != "S256" || url::first(params, "code_challenge").empty()) {
            res.status = 400;
            res.set_content(page("Sign-in error", "<p>invalid_request</p>"), "text/html");
            return;
        }
        std::string login = url::first(params, "login");
        bool close = url::first(params, "close") == "1";
        {
            // The inner block releases the mutex before the handler locks it again further down.
            std::lock_guard lock(world->mutex);
            close = close || world->close_sign_in_page;
        }
        // Tested before deny and login, so while close_sign_in_page is set even a request that
        // already names an account ends here, with no redirect and no code.
        if (close) {
            // The person gives up: the page asks the browser to close its window.
            res.set_content(page("Sign in", "<script>window.close();</script>"), "text/html");
            return;
        }
        std::lock_guard lock(world->mutex);
        if (url::first(params, "deny") == "1") {
            res.status = 302;
            // The state goes back on a refusal as well, so the client can match the answer to the
            // request it started.
            res.set_header("Location", url::add_params(redirect, {{"error", "access_denied"},
                                                                  {"error_description", "The user has denied access to the scope requested by the client application."},
                                                                  {"state", state}}));
            return;
        }
        // A login in the query wins over auto_login. If neither names a known account, the page
        // lists the accounts instead of failing, so a mistyped auto_login shows up as the list.
        if (login.empty()) login = world->auto_login;
        if (login.empty() || !world->find(login)) {
            std::string links;
            for (const auto& account : world->accounts) {
                // Each link repeats the query of this request with one parameter added, so the
                // next visit passes the checks above again with the client's own state, challenge
                // and redirect address. Working on a copy keeps one account's login out of the
                // next account's link.
                auto chosen = params;
                chosen.emplace_back("login", account.login);
                links += "<a id=\"" + account.login + "\" href=\"" + url::add_params(req.path, chosen) + "\">" +
                         account.login + " (" + account.name + ")</a>";
            }
            auto denied = params;
            denied.emplace_back("deny", "1");
            links += "<a id=\"deny\" href=\"" + url::add_params(req.path, denied) + "\">No thanks</a>";
            auto closed = params;
            closed.emplace_back("close", "1");
            links += "<a id=\"close\" href=\"" + url::add_params(req.path, closed) + "\">Close the window</a>";
            res.set_content(page("Sign in", links), "text/html");
            return;
        }
        const std::string code = world->new_token("M.C507_BAY.2.U");
        // Ties the code to the account, the challenge and the redirect address. The token endpoint
        // compares the last two with what the client sends when it redeems the code.
        world->codes[code] = {login, url::first(params, "code_challenge"), redirect};
        res.status = 302;
        res.set_header("Location", url::add_params(redirect, {{"code", code}, {"state", state}}));
    });
    // Where the browser lands; the launcher is meant to stop it before it gets here.
    server.get("/microsoft_login/oauth20_desktop.srf", [](const Request&, Response& res) {
        res.set_content(page("Signed in", "<p>You can close this window.</p>"), "text/html");
    });

    server.post("/microsoft_login/oauth20_connect.srf", [world](const Request& req, Response& res) {
        const auto form = form_of(req);
        if (url::first(form, "client_id").empty() || url::first(form, "response_type") != "device_code") {
            oauth_error(res, "invalid_request", "AADSTS900144: The request body must contain the following parameter: 'client_id'.");
            return;
        }
        std::lock_guard lock(world->mutex);
        const std::string device_code = world->new_token("DAQABAAEAAAD--DLA3VO7Qrdd");
        // Must come after new_token, which has just raised issued: that makes the number differ
        // from one request to the next. With issued at 7 the user code is QL100007.
        const std::string user_code = "QL" + std::to_string(100000 + world->issued);
        // The login is copied now, so changing device_login later does not affect a device code
        // already handed out. The 0 is the count of polls so far.
        world->device_codes[device_code] = {user_code, world->device_login, 0};
        // Built from the port the request came in on, so the address fits whichever port the
        // server listens on.
        const std::string own_page = "http://127.0.0.1:" + std::to_string(req.local_port) + "/microsoft_device_login";
        json answer = {{"user_code", user_code},
                       {"device_code", device_code},
                       {"verification_uri", world->device_page.empty() ? own_page : world->device_page},
                       {"expires_in", world->device_expires_in},
                       {"interval", world->device_interval},
                       {"message", "To sign in, use a web browser to open the page and enter the code " + user_code +
                                       " to authenticate."}};
        // Left out altogether when not configured, so a client can be tried both with and without
        // this member.
        if (!world->device_page_complete.empty()) answer["verification_uri_complete"] = world->device_page_complete;
        send_json(res, answer);
    });

    server.post("/microsoft_login/oauth20_token.srf", [world](const Request& req, Response& res) {
        const auto form = form_of(req);
        const std::string grant = url::first(form, "grant_type");
        if (grant == "refresh_token") {
            int delay = 0;
            {
                // Only the read is locked. Sleeping with the mutex held would make the other
                // requests wait and take away the overlap.
                std::lock_guard lock(world->mutex);
                delay = world->refresh_delay_ms;
            }
            // A slow answer lets two launchers refreshing at once overlap, as they would outside.
            if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        // Held until the answer is made, so finding a grant and erasing it is one step. Of two
        // requests with the same refresh token the first gets new tokens and the second
        // invalid_grant.
        std::lock_guard lock(world->mutex);
        if (url::first(form, "client_id").empty()) return oauth_error(res, "invalid_request", "client_id missing");
        if (grant == "authorization_code") {
            auto it = world->codes.find(url::first(form, "code"));
            if (it == world->codes.end()) return oauth_error(res, "invalid_grant", "The provided value for the 'code' parameter is not valid.");
            // A copy, because the erase on the next line destroys the record while its challenge,
            // redirect address and login are still needed.
            const auto grant_record = it->second;
            world->codes.erase(it);  // a code is good for one exchange
            // Checked after the code is gone, so an exchange with a wrong verifier or redirect
            // address uses the code up, and a second try with the right values gets invalid_grant
            // too.
            if (pkce_challenge(url::first(form, "code_verifier")) != grant_record.code_challenge)
                return oauth_error(res, "invalid_grant", "The code_verifier does not match the code_challenge supplied in the authorization request for PKCE.");
            if (url::first(form, "redirect_uri") != grant_record.redirect_uri)
                return oauth_error(res, "invalid_grant", "The provided value for the input parameter 'redirect_uri' is not valid.");
            return send_json(res, ms_token_answer(*world, grant_record.login));
        }
        if (grant == "refresh_token") {
            const std::string token = url::first(form, "refresh_token");
            auto it = world->refresh_tokens.find(token);
            // Both tests are needed: revoke_all_tokens_of leaves a token in refresh_tokens and
            // only adds it to revoked.
            if (it == world->refresh_tokens.end() || world->revoked.count(token))
                return oauth_error(res, "invalid_grant", "The provided value for the 'refresh_token' is not valid.");
            // Copied before the erase, which destroys the string the iterator leads to.
            const std::string login = it->second;
            world->refresh_tokens.erase(it);  // refresh tokens rotate
            return send_json(res, ms_token_answer(*world, login));
        }
        if (grant == "device_code") {
            auto it = world->device_codes.find(url::first(form, "device_code"));
            if (it == world->device_codes.end()) return oauth_error(res, "bad_verification_code", "The device code was not recognized.");
            auto& device = it->second;
            // Counts this poll and uses the number before it as the place in the script. With the
            // script {"authorization_pending", "slow_down"} polls one and two get those errors and
            // the third gets tokens; an empty script succeeds at once.
            const size_t step = static_cast<size_t>(device.polls++);
            if (step < world->device_poll_script.size()) {
                const std::string& answer = world->device_poll_script[step];
                return oauth_error(res, answer, "AADSTS70016: OAuth 2.0 device flow error. Authorization is pending. Continue polling.");
            }
            // An empty device login falls back to the first account. The login is copied because
            // device refers into the entry erased next, after which another poll with this code
            // gets bad_verification_code.
            const std::string login = device.login.empty() && !world->accounts.empty() ? world->accounts.front().login : device.login;
            world->device_codes.erase(it);
            return send_json(res, ms_token_answer(*world, login));
        }
        oauth_error(res, "unsupported_grant_type", "The provided value for the input parameter 'grant_type' is not valid.");
    });

    // The page a person types the code into; the code is confirmed by the poll script above.
    server.get("/microsoft_device_login", [](const Request&, Response& res) {
        res.set_content(page("Enter code", "<p>Enter the code shown in the launcher.</p>"), "text/html");
    });
}

// Two steps of the chain: a Microsoft access token buys a user token, and a user token buys an
// XSTS token for the game services.
void add_xbox_routes(LoopbackServer& server, const std::shared_ptr<AccountWorld>& world) {
    server.post("/xbox_user_auth/user/authenticate", [world](const Request& req, Response& res) {
        // A body that is not a JSON object is read as an empty one, so it fails the member checks
        // below and gets the same 400 as a wrong request.
        const auto body = parse_json_object(req.body).value_or(json::object());
        const json& props = member_or_null(body, "Properties");
        const std::string ticket = text_member(props, "RpsTicket");
        std::lock_guard lock(world->mutex);
        // The ticket is the access token behind "d=", so "d=abc" looks up "abc". Without the
        // prefix the result is end(), which the check below refuses.
        auto it = ticket.rfind("d=", 0) == 0 ? world->ms_tokens.find(ticket.substr(2)) : world->ms_tokens.end();
        if (text_member(props, "AuthMethod") != "RPS" || text_member(props, "SiteName") != XBOX_SITE_NAME ||
            text_member(body, "RelyingParty") != XBOX_RELYING_PARTY || text_member(body, "TokenType") != "JWT" ||
            it == world->ms_tokens.end()) {
            res.status = 400;  // the real service answers a bad ticket with an empty 400
            return;
        }
        // Null if the account has left the list since the token was issued. A user token is still
        // given then, with an empty "uhs".
        const MirrorAccount* account = world->find(it->second);
        const std::string token = world->new_token("eyJlbmMiOiJBMTI4Q0JDK0hTMjU2");
        world->user_tokens[token] = it->second;
        send_json(res, {{"IssueInstant", iso_time(now_seconds())},
                        {"NotAfter", iso_time(now_seconds() + 14 * 86400)},
                        {"Token", token},
                        {"DisplayClaims", {{"xui", json::array({{{"uhs", account ? account->xuid.substr(0, 8) : ""}}})}}}});
    });

    server.post("/xbox_xsts/xsts/authorize", [world](const Request& req, Response& res) {
        const auto body = parse_json_object(req.body).value_or(json::object());
        const json& props = member_or_null(body, "Properties");
        const json& tokens = member_or_null(props, "UserTokens");
        // Only the first user token is read. Anything missing or of another type becomes an empty
        // string, which is never a key because new_token always returns text.
        const std::string user_token = tokens.is_array() && !tokens.empty() && tokens[0].is_string() ? tokens[0].get<std::string>() : "";
        std::lock_guard lock(world->mutex);
        auto it = world->user_tokens.find(user_token);
        if (text_member(props, "SandboxId") != "RETAIL" || text_member(body, "RelyingParty") != GAME_RELYING_PARTY ||
            it == world->user_tokens.end()) {
            res.status = 400;
            return;
        }
        const MirrorAccount* account = world->find(it->second);
        // Account trouble shows only here, with a valid user token in hand: an account with a
        // nonzero xerr passes the user step and is refused with a 401 that carries the code.
        // 2148916238 leads to the family page, any other code, such as 2148916233, to the account
        // creation page.
        if (account && account->xerr != 0) {
            const std::string redirect = account->xerr == 2148916238 ? "https://start.ui.xboxlive.com/AddChildToFamily"
                                                                     : "https://start.ui.xboxlive.com/CreateAccount";
            return send_json(res, {{"Identity", "0"}, {"XErr", account->xerr}, {"Message", ""}, {"Redirect", redirect}}, 401);
        }
        const std::string token = world->new_token("eyJlbmMiOiJBMTI4Q0JDK0hTMjU2IiwiYWxnIjoiUlNBLU9BRVAi");
        world->xsts_tokens[token] = it->second;
        send_json(res, {{"IssueInstant", iso_time(now_seconds())},
                        {"NotAfter", iso_time(now_seconds() + 16 * 3600)},
                        {"Token", token},
                        {"DisplayClaims", {{"xui", json::array({{{"uhs", account ? account->xuid.substr(0, 8) : ""}}})}}}});
    });
}

void add_game_routes(LoopbackServer& server, const std::shared_ptr<AccountWorld>& world) {
    server.post("/game_services/authentication/login_with_xbox", [world](const Request& req, Response& res) {
        const auto body = parse_json_object(req.body).value_or(json::object());
        const std::string identity = text_member(body, "identityToken");
        const auto semicolon = identity.find(';');
        std::lock_guard lock(world->mutex);
        // Without a semicolon the token is empty, matches no entry and leaves account null, so the
        // request is refused below.
        const std::string xsts = semicolon == std::string::npos ? "" : identity.substr(semicolon + 1);
        auto it = world->xsts_tokens.find(xsts);
        const MirrorAccount* account = it == world->xsts_tokens.end() ? nullptr : world->find(it->second);
        // Expects "XBL3.0 x=", the user hash, ';' and the XSTS token. The order of the tests
        // matters: the prefix is 9 characters long, so substr(9) is in range, and a found account
        // means there was a semicolon. In "XBL3.0 x=25354285;abc" it is at 17, and 17 - 9 = 8
        // characters are compared. The built-in accounts share those 8 digits, so the XSTS token
        // is what tells them apart.
        if (identity.rfind("XBL3.0 x=", 0) != 0 || !account ||
            identity.substr(9, semicolon - 9) != account->xuid.substr(0, 8)) {
            return send_json(res, {{"path", "/authentication/login_with_xbox"},
                                   {"errorMessage", "Invalid app registration, see https://aka.ms/AppRegInfo for more information"}},
                             401);
        }
        // The raised counter serves as the nonce, so two logins of one account within the same
        // second still carry different claims.
        const std::string token = make_game_token(account->xuid, now_seconds() + world->game_token_lifetime,
                                                  std::to_string(++world->issued));
        world->game_tokens[token] = account->login;
        // Overwritten by each login, whichever account it is for.
        world->last_game_token = token;
        send_json(res, {{"username", "f8e3fc0e-3a28-4f9b-9b0c-9d2e6b7b8a11"},
                        {"roles", json::array()},
                        {"metadata", json::object()},
                        {"access_token", token},
                        {"expires_in", world->game_token_lifetime},
                        {"token_type", "Bearer"}});
    });

    server.get("/game_services/minecraft/profile", [world](const Request& req, Response& res) {
        const std::string header = req.get_header_value("Authorization");
        std::lock_guard lock(world->mutex);
        // A header without the "Bearer " prefix gives an empty token, which is not in the map and
        // so gets the 401 below.
        const std::string token = header.rfind("Bearer ", 0) == 0 ? header.substr(7) : "";
        auto it = world->game_tokens.find(token);
        if (it == world->game_tokens.end() || world->revoked.count(token)) {
            res.status = 401;  // the real service answers an unknown or revoked token with an empty 401
            return;
        }
        const MirrorAccount* account = world->find(it->second);
        // Comes after the token check, so a client can tell the cases apart: 401 means the token
        // is no good, 404 means the token is good but the account has no game profile.
        if (!account || !account->owns_game) {
            return send_json(res, {{"path", "/minecraft/profile"},
                                   {"errorType", "NOT_FOUND"},
                                   {"error", "NOT_FOUND"},
                                   {"errorMessage", "The server has not found anything matching the request URI"},
                                   {"developerMessage", "The server has not found anything matching the request URI"}},
                             404);
        }
        send_json(res, {{"id", account->profile_id},
                        {"name", account->name},
                        {"skins", json::array({{{"id", "6a6e65e5-76dd-4c3c-a625-162924514568"},
                                                {"state", "ACTIVE"},
                                                {"url", "http://textures.minecraft.net/texture/31f477eb1a7beee631c2ca64d06f8f68fa93a3386d04452ab27f43acdf1b60cb"},
                                                {"textureKey", "31f477eb1a7beee631c2ca64d06f8f68fa93a3386d04452ab27f43acdf1b60cb"},
                                                {"variant", "CLASSIC"}}})},
                        {"capes", json::array()}});
    });
}

}  // namespace

AccountWorld::AccountWorld() {
    // The values are login, name, profile id, xuid, owns_game and xerr. The first account gets
    // through the whole chain, the second fails at the profile, and the other three are refused at
    // the XSTS step. The order matters, since the first is also the default for device sign-in.
    // The xerr codes are above 2147483647 and do not fit a signed 32-bit integer.
    accounts = {
        {"steve@example.com", "QueltSteve", "8667ba71b85a4004af54457a9734eed7", "2535428519123456", true, 0},
        {"nogame@example.com", "NoGamePlayer", "0d8a4b7f2e1c4f6a9b3e5c7d9f1a3b5c", "2535428519654321", false, 0},
        {"noxbox@example.com", "NoXbox", "1f0e2d3c4b5a69788796a5b4c3d2e1f0", "2535428519000001", true, 2148916233},
        {"child@example.com", "ChildPlayer", "2a1b3c4d5e6f70819283a4b5c6d7e8f9", "2535428519000002", true, 2148916238},
        {"region@example.com", "RegionPlayer", "3b2c4d5e6f708192a3b4c5d6e7f80912", "2535428519000003", true, 2148916235},
    };
    // Has to follow the assignment above, as front() needs a list that is not empty.
    device_login = accounts.front().login;
}

// Matches the login exactly and returns null if there is none. The pointer leads into accounts, so
// it holds only until that list changes; handlers use it while they have the mutex.
const MirrorAccount* AccountWorld::find(const std::string& login) const {
    for (const auto& account : accounts)
        if (account.login == login) return &account;
    return nullptr;
}

// Joins the kind, a dot, 32 hex digits from 16 random bytes and the raised counter: "M.C5" with
// issued going from 4 to 5 gives "M.C5.", the digits, then "5". It changes issued, so handlers
// call it with the mutex held.
std::string AccountWorld::new_token(const std::string& kind) {
    return kind + "." + crypto::to_hex(crypto::random_bytes(16)) + std::to_string(++issued);
}

// Marks the tokens instead of erasing them; the refresh grant and the profile check look in
// revoked as well as in their maps. Only refresh and game tokens existing at this moment are
// covered, so a later sign-in gets working ones. It takes no lock, so the caller must hold the
// mutex while the server is answering.
void AccountWorld::revoke_all_tokens_of(const std::string& login) {
    for (const auto& [token, owner] : refresh_tokens)
        if (owner == login) revoked.insert(token);
    for (const auto& [token, owner] : game_tokens)
        if (owner == login) revoked.insert(token);
}

// Builds a token in the shape of a JWT: header and claims as URL-safe base64 without padding,
// joined by dots. The third part is random hex and not a signature, so a client can read the
// claims but cannot verify them.
std::string make_game_token(const std::string& xuid, std::int64_t expires_at, const std::string& nonce) {
    auto part = [](const json& value) {
        std::string encoded = crypto::base64_encode(value.dump(), true);
        while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
        return encoded;
    };
    const json header = {{"kid", "ac84a6"}, {"alg", "RS256"}};
    // The start and issue times are set one day before the expiry, whatever lifetime the world
    // uses: an expires_at of 1000000 gives 913600 for both. A lifetime under a day therefore puts
    // them in the past.
    const json claims = {{"xuid", xuid},     {"agg", "Adult"},  {"sub", "f8e3fc0e-3a28-4f9b-9b0c-9d2e6b7b8a11"},
                         {"auth", "XBOX"},   {"ns", "default"}, {"roles", json::array()},
                         {"iss", "authentication"}, {"platform", "PC_LAUNCHER"}, {"nonce", nonce},
                         {"nbf", expires_at - 86400}, {"exp", expires_at}, {"iat", expires_at - 86400}};
    return part(header) + "." + part(claims) + "." + crypto::to_hex(crypto::random_bytes(32));
}

// Call this to set up the whole chain on one server; all three groups of routes must share the
// same world, because each looks up tokens the one before it stored.
void add_account_routes(LoopbackServer& server, std::shared_ptr<AccountWorld> world) {
    add_microsoft_routes(server, world);
    add_xbox_routes(server, world);
    add_game_routes(server, world);
}

}  // namespace quelt::mirror
