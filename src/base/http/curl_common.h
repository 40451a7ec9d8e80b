#pragma once
// What every libcurl handle of the launcher has in common: one-time global set-up, the shared
// DNS/TLS-session cache and the options no transfer may go without. Internal to core/http.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/errors/error_kind.h"

namespace quelt::http::detail {

inline constexpr const char* USER_AGENT = "QueltLauncher/" QUELT_LAUNCHER_VERSION;

// Runs curl_global_init exactly once, whichever thread asks first.
void ensure_curl_ready();

// Sets what every transfer of `url` needs: the shared cache, TLS verification, no signals, the
// User-Agent, redirects (when `follow_redirects`) and the connect time-out. Only http and https
// are spoken, and a transfer that starts on https is never redirected to plain http.
void apply_common_options(CURL* easy, const std::string& url, bool follow_redirects, double connect_timeout_sec);

// "No byte for this long" bookkeeping: transfers call touch() on every movement and ask
// expired() between polls, which gives sub-second precision without curl's 1 s low-speed timer.
class IdleWatch {
public:
    explicit IdleWatch(double seconds) : limit_(std::chrono::duration<double>(seconds)) { touch(); }
    void touch() { last_ = std::chrono::steady_clock::now(); }
    bool expired() const { return std::chrono::steady_clock::now() - last_ > limit_; }
    double seconds() const { return limit_.count(); }

private:
    std::chrono::duration<double> limit_;
    std::chrono::steady_clock::time_point last_;
};

// The body size the current answer of `easy` announced (Content-Length), 0 when it gave none.
std::uint64_t announced_length(CURL* easy);

// The text of a failed transfer: curl's detailed message when it left one, else the generic one.
std::string curl_failure_text(CURLcode code, const char* error_buffer);
// What a failed transfer's code says of a second try: an address or certificate the transport
// refuses fails the same way again (refused); connection trouble may pass (transient).
ErrorKind curl_failure_kind(CURLcode code);

}  // namespace quelt::http::detail
