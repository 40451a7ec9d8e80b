#pragma once
// The fixed values of Microsoft sign-in and the addresses built from the endpoint table (so the
// local mirror can stand in for every service). The relying parties and the site name are
// identifiers the services check, not addresses: they stay the same against the mirror.
#include <string>

namespace quelt::auth {

constexpr const char* OFFICIAL_MINECRAFT_CLIENT_ID = "00000000402b5328";
constexpr const char* MICROSOFT_SCOPE = "XboxLive.signin offline_access";
constexpr int EMBEDDED_AUTH_TIMEOUT_SEC = 420;
constexpr int HTTP_TIMEOUT_SEC = 20;
constexpr int HTTP_RETRY_ATTEMPTS = 3;
constexpr double HTTP_RETRY_BACKOFF_SEC = 0.6;
constexpr int TOKEN_REFRESH_LEEWAY_SEC = 300;
constexpr int VERIFY_TIMEOUT_SEC = 5;
constexpr const char* PKCE_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

constexpr const char* XBOX_SITE_NAME = "user.auth.xboxlive.com";
constexpr const char* XBOX_RELYING_PARTY = "http://auth.xboxlive.com";
constexpr const char* GAME_RELYING_PARTY = "rp://api.minecraftservices.com/";
// Device-login pages on this web domain take the code in an "otc" parameter.
constexpr const char* MICROSOFT_WEB_DOMAIN = "microsoft.com";

std::string desktop_redirect_url();
std::string authorize_url();
std::string token_url();
std::string device_code_url();
std::string device_login_url();
std::string xbox_user_auth_url();
std::string xsts_authorize_url();
std::string game_login_url();
std::string game_profile_url();

// True for the desktop redirect page: http(s), the sign-in host (any case, trailing dot
// ignored) and a path ending in "/oauth20_desktop.srf" (any case, trailing "/" ignored).
bool is_desktop_redirect(const std::string& address);

// A page fit to open for the user: https, or plain http on this machine's loopback address alone
// (where the local mirror of the tests serves).
bool is_secure_page(const std::string& address);

// What the sign-in window does with a navigation of its page (the desktop redirect aside): pages
// of the sign-in hosts stay in the window; a link the user followed elsewhere opens in the system
// browser when it is a secure page; anything else is refused.
enum class SignInNavigation { stay, open_outside, refuse };
SignInNavigation sign_in_navigation(const std::string& address, bool followed_link);

}  // namespace quelt::auth
