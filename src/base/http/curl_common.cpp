#include "base/http/curl_common.h"

#include <array>
#include <mutex>

namespace quelt::http::detail {
namespace {

// DNS answers and TLS sessions are shared by every handle in the process. Connections are not:
// libcurl documents sharing its connection cache between concurrent threads as unsafe.
class SharedCache {
public:
    SharedCache() : handle_(curl_share_init()) {
        curl_share_setopt(handle_, CURLSHOPT_LOCKFUNC, &SharedCache::lock);
        curl_share_setopt(handle_, CURLSHOPT_UNLOCKFUNC, &SharedCache::unlock);
        curl_share_setopt(handle_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    SharedCache(const SharedCache&) = delete;
    SharedCache& operator=(const SharedCache&) = delete;
    // Deliberately never cleaned up: detached workers may still hold handles at process exit.
    CURLSH* handle() const { return handle_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedCache*>(self)->mutexes_.at(static_cast<size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedCache*>(self)->mutexes_.at(static_cast<size_t>(data)).unlock();
    }

    CURLSH* handle_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

SharedCache& shared_cache() {
    static auto* cache = new SharedCache();
    return *cache;
}

}  // namespace

void ensure_curl_ready() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        shared_cache();
    });
}

void apply_common_options(CURL* easy, const std::string& url, bool follow_redirects, double connect_timeout_sec) {
    // Addresses come from outside (pack records, server answers): file://, ftp:// and the rest
    // of curl's schemes would reach the disk or other services.
    const bool secure = url.starts_with("https:") || url.starts_with("HTTPS:");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_SHARE, shared_cache().handle());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow_redirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_sec * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
}

std::uint64_t announced_length(CURL* easy) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return 0;
    return static_cast<std::uint64_t>(length);
}

ErrorKind curl_failure_kind(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_NOT_BUILT_IN:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_LOGIN_DENIED:
            return ErrorKind::refused;
        default:
            return ErrorKind::transient;
    }
}

std::string curl_failure_text(CURLcode code, const char* error_buffer) {
    if (error_buffer != nullptr && error_buffer[0] != '\0') return error_buffer;
    return curl_easy_strerror(code);
}

}  // namespace quelt::http::detail
