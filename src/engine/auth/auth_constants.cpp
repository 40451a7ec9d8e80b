/*
 * Builds the service addresses of the sign-in chain and judges the addresses a sign-in page leads
 * to. The builders read the endpoint table on every call and keep nothing. The checks split an
 * address and compare normalized hosts, so spelling variants of a host count as equal. The desktop
 * redirect lies on the sign-in host, where sign_in_navigation answers stay, so a caller has to ask
 * is_desktop_redirect to tell it apart.
 */
#include "engine/auth/auth_constants.h"

#include "base/endpoints.h"
#include "base/text/url_parts.h"

namespace quelt::auth {

namespace {

// The account pages a sign-in passes through: entering a code, a second factor, a new account.
constexpr const char* SIGN_IN_DOMAINS[] = {"live.com", "microsoftonline.com", "microsoft.com"};

bool is_loopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

std::string under(const std::string& base, const char* path) {
    std::string out = base;
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out + path;
}
}  // namespace

std::string desktop_redirect_url() { return under(endpoints().microsoft_login, "/oauth20_desktop.srf"); }
std::string authorize_url() { return under(endpoints().microsoft_login, "/oauth20_authorize.srf"); }
std::string token_url() { return under(endpoints().microsoft_login, "/oauth20_token.srf"); }
std::string device_code_url() { return under(endpoints().microsoft_login, "/oauth20_connect.srf"); }
std::string device_login_url() { return endpoints().microsoft_device_login; }
std::string xbox_user_auth_url() { return under(endpoints().xbox_user_auth, "/user/authenticate"); }
std::string xsts_authorize_url() { return under(endpoints().xbox_xsts, "/xsts/authorize"); }
std::string game_login_url() { return under(endpoints().game_services, "/authentication/login_with_xbox"); }
std::string game_profile_url() { return under(endpoints().game_services, "/minecraft/profile"); }

bool is_desktop_redirect(const std::string& address) {
    const url::Parts parts = url::split(address);
    if (parts.scheme != "http" && parts.scheme != "https") return false;
    const url::Parts sign_in = url::split(endpoints().microsoft_login);
    if (url::normalized_host(parts.host) != url::normalized_host(sign_in.host)) return false;
    return url::normalized_path(parts.path).ends_with("/oauth20_desktop.srf");
}

bool is_secure_page(const std::string& address) {
    const url::Parts parts = url::split(address);
    const std::string host = url::normalized_host(parts.host);
    if (host.empty()) return false;
    return parts.scheme == "https" || (parts.scheme == "http" && is_loopback(host));
}

SignInNavigation sign_in_navigation(const std::string& address, bool followed_link) {
    const url::Parts parts = url::split(address);
    const std::string host = url::normalized_host(parts.host);
    const url::Parts sign_in = url::split(endpoints().microsoft_login);
    // The sign-in host itself, by the scheme it is configured with (plain http only on loopback).
    if (!host.empty() && host == url::normalized_host(sign_in.host) && parts.port == sign_in.port &&
        parts.scheme == sign_in.scheme && is_secure_page(address))
        return SignInNavigation::stay;
    // The added dot keeps the match on a label boundary: login.live.com stays, notlive.com does
    // not.
    if (parts.scheme == "https")
        for (const std::string domain : SIGN_IN_DOMAINS)
            if (host == domain || host.ends_with("." + domain)) return SignInNavigation::stay;
    // https is demanded again because is_secure_page also accepts plain http on loopback, which
    // must not open outside.
    if (followed_link && parts.scheme == "https" && is_secure_page(address)) return SignInNavigation::open_outside;
    return SignInNavigation::refuse;
}

}  // namespace quelt::auth
