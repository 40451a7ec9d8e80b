#pragma once
// The mirror's account services: the Microsoft account sign-in page (which sends the browser on
// to the desktop redirect address with a code), its token and device-code endpoints, Xbox Live,
// XSTS and the game services login and profile, all answering in the real services' formats and
// with their error bodies. Tokens are checked like the real services check them (PKCE verifier,
// refresh tokens that rotate and can be revoked, the Xbox token chain), so a launcher that skips
// a step fails here as it would outside.
//
// Usage: `auto accounts = std::make_shared<AccountWorld>(); add_account_routes(server, accounts);`
// on a server whose endpoints follow endpoints_under(); tests then change the world's settings
// (which account signs in, how the device code is confirmed) while it serves.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "loopback_server.h"

namespace quelt::mirror {

struct MirrorAccount {
    std::string login;       // what the sign-in page and the device-code page offer
    std::string name;        // the game name
    std::string profile_id;  // the game profile id, 32 hex digits
    std::string xuid;
    bool owns_game = true;
    std::int64_t xerr = 0;   // an XSTS refusal (no Xbox account, child account, region) when not 0
};

struct AccountWorld {
    AccountWorld();

    // Everything below is read by the routes while they serve: change it under `mutex`.
    mutable std::mutex mutex;
    std::vector<MirrorAccount> accounts;
    // The account the sign-in page signs in at once (302 to the redirect) without showing its
    // choice page; empty: the page lists the accounts as links, as a person would click them.
    std::string auto_login;
    // The sign-in page closes its own window at once, as a person who gives up would.
    bool close_sign_in_page = false;
    // The account a device code is confirmed for, and the answers polls get before it is
    // ("authorization_pending", "slow_down", "access_denied", "expired_token").
    std::string device_login;
    std::vector<std::string> device_poll_script = {"authorization_pending", "slow_down"};
    int device_interval = 1;
    // The pages the device-code answer names; empty: the mirror's own page, and no complete one.
    std::string device_page;
    std::string device_page_complete;
    int device_expires_in = 900;
    std::int64_t game_token_lifetime = 86400;  // seconds the game services token lives
    int refresh_delay_ms = 0;                   // how long a refresh grant takes to answer

    // Refresh tokens and game tokens that were revoked (as by a password change).
    std::set<std::string> revoked;
    void revoke_all_tokens_of(const std::string& login);

    // Answer bookkeeping the routes share.
    struct Grant {
        std::string login;
        std::string code_challenge;
        std::string redirect_uri;
    };
    std::map<std::string, Grant> codes;                // authorisation code -> grant
    struct DeviceCode {
        std::string user_code;
        std::string login;
        int polls = 0;
    };
    std::map<std::string, DeviceCode> device_codes;    // device code -> state
    std::map<std::string, std::string> refresh_tokens; // token -> login
    std::map<std::string, std::string> ms_tokens;      // Microsoft access token -> login
    std::map<std::string, std::string> user_tokens;    // Xbox user token -> login
    std::map<std::string, std::string> xsts_tokens;    // XSTS token -> login
    std::map<std::string, std::string> game_tokens;    // game token -> login
    std::string last_game_token;                        // the newest, for tests that follow a launch
    int issued = 0;

    // Under `mutex`.
    const MirrorAccount* find(const std::string& login) const;
    std::string new_token(const std::string& kind);
};

// Registers the routes below "/microsoft_login", "/microsoft_device_login", "/xbox_user_auth",
// "/xbox_xsts" and "/game_services".
void add_account_routes(LoopbackServer& server, std::shared_ptr<AccountWorld> world);

// A game services access token as the service signs it: three dot-separated parts, the middle one
// URL-safe Base64 of the claims (xuid, exp ...).
std::string make_game_token(const std::string& xuid, std::int64_t expires_at, const std::string& nonce);

}  // namespace quelt::mirror
