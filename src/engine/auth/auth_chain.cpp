// The chain from a Microsoft token to the game: Xbox Live user token, XSTS token, game services
// token and the player's game profile.
#include "base/endpoints.h"
#include "base/text/url_parts.h"
#include "engine/auth/auth.h"
#include "engine/auth/auth_constants.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/redact.h"
#include "engine/auth/sign_in_tokens.h"
#include "engine/auth/xsts_refusal.h"

namespace quelt {

using namespace auth;

namespace {

// Treats an empty field like a missing one. The context names the failed step, and the quoted
// answer is redacted because it may hold tokens.
std::string required_text(const json& object, const std::string& field, const std::string& context) {
    std::string value = text_member(object, field);
    if (value.empty()) throw AuthError(context + " response missing " + field + ": " + redact(object));
    return value;
}

// Reads DisplayClaims.xui[0].uhs. A missing level turns up as something other than a filled array
// and throws here, before xui[0] is touched.
std::string user_hash(const json& answer, const std::string& context) {
    const json& xui = member_or_null(member_or_null(answer, "DisplayClaims"), "xui");
    if (!xui.is_array() || xui.empty()) throw AuthError(context + " response missing DisplayClaims.xui: " + redact(answer));
    return required_text(xui[0], "uhs", context);
}

json null_if_empty(const json& object, const std::string& field) {
    const json& value = member_or_null(object, field);
    return value.is_null() ? json(nullptr) : value;
}

}  // namespace

// Makes four requests in a fixed order, each needing what an earlier one returned. The first
// failure throws, and nothing is stored here, so a broken chain leaves no half-made profile.
json Auth::_build_minecraft_profile(const json& ms_tokens) {
    const std::string ms_access = required_text(ms_tokens, "access_token", "microsoft token");
    const json xbox = AuthHttp::strict(
        "xbox authenticate",
        http_.post_json("xbox authenticate", xbox_user_auth_url(),
                        {{"Properties", {{"AuthMethod", "RPS"}, {"SiteName", XBOX_SITE_NAME}, {"RpsTicket", "d=" + ms_access}}},
                         {"RelyingParty", XBOX_RELYING_PARTY},
                         {"TokenType", "JWT"}}));
    const std::string user_token = required_text(xbox, "Token", "xbox authenticate");
    // Not used until the game login, which needs it beside the XSTS token.
    const std::string uhs = user_hash(xbox, "xbox authenticate");

    // The raw answer is kept first because strict() would end the chain before the refusal code in
    // a 401 body could be read.
    const AuthAnswer xsts_answer = http_.post_json(
        "xsts authorize", xsts_authorize_url(),
        {{"Properties", {{"SandboxId", "RETAIL"}, {"UserTokens", json::array({user_token})}}},
         {"RelyingParty", GAME_RELYING_PARTY},
         {"TokenType", "JWT"}});
    // Known refusals get a sentence the player can act on instead of the raw answer.
    if (xsts_answer.status == 401) {
        // A missing or unlisted code falls through to strict() below and is handled as an ordinary
        // failed request.
        if (const auto xerr = integer_member(xsts_answer.body, "XErr"))
            if (const auto refusal = xsts_refusal(*xerr))
                throw AuthError(refusal->message, refusal->key, ErrorKind::refused);
    }
    const json xsts = AuthHttp::strict("xsts authorize", xsts_answer);
    const std::string xsts_token = required_text(xsts, "Token", "xsts authorize");

    // The identity token joins the user hash and the XSTS token: hash 123 and token abc give
    // "XBL3.0 x=123;abc".
    const json game_login = AuthHttp::strict(
        "minecraft authenticate",
        http_.post_json("minecraft authenticate", game_login_url(), {{"identityToken", "XBL3.0 x=" + uhs + ";" + xsts_token}}));
    const std::string game_token = text_member(game_login, "access_token");
    if (game_token.empty()) throw AuthError("Minecraft auth response missing access_token: " + redact(game_login));

    // Checked by hand before strict(), so that an account without the game gets its own translated
    // message and the refused kind.
    const AuthAnswer profile_answer =
        http_.get("minecraft profile", game_profile_url(), {{"Authorization", "Bearer " + game_token}});
    // The service answers an account without the game with 404 and error NOT_FOUND.
    if (text_member(profile_answer.body, "error") == "NOT_FOUND" || profile_answer.status == 404)
        throw AuthError("Account does not own Minecraft", "microsoft_auth_no_game", ErrorKind::refused);
    const json profile = AuthHttp::strict("minecraft profile", profile_answer);

    // The xuid and the expiry are read from the game token's own claims, as the profile answer is
    // used only for id and name. The exp claim counts seconds since the Unix epoch.
    const json claims = decode_claims(game_token);
    // Anything but a string, including a missing field, is stored as null below.
    json refresh = member_or_null(ms_tokens, "refresh_token");
    // The client id is recorded with the tokens because a refresh token works only for the client
    // it was issued to.
    return {{"id", null_if_empty(profile, "id")},
            {"name", null_if_empty(profile, "name")},
            {"access_token", game_token},
            {"refresh_token", refresh.is_string() ? refresh : json(nullptr)},
            {"xuid", null_if_empty(claims, "xuid")},
            {"expires_at", null_if_empty(claims, "exp")},
            {"auth_client_id", client_id()},
            {"auth_redirect", redirect_url()}};
}

}  // namespace quelt
