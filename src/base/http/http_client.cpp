/*
 * Performs blocking HTTP requests over libcurl. The public calls encode their body and hand over
 * to perform(), which configures this thread's reused easy handle, drives it through a multi
 * handle in short steps and turns the outcome into a Response or an exception. Meanwhile curl's
 * callbacks fill one Exchange on perform()'s stack with headers, body, idle clock and any reason
 * for stopping early. Callbacks can only signal a stop by their return value, so perform() looks
 * at those reasons afterwards, ahead of curl's own result.
 */
#include "base/http/http_client.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

#include "base/http/curl_common.h"
#include "base/text/text.h"

namespace quelt::http {
namespace {

constexpr double INITIAL_DEFAULT_TIMEOUT_SEC = 30.0;
constexpr size_t MAX_ERROR_BODY = 64 * 1024;
// Answers kept in memory are metadata; the largest real ones (version manifests, runtime lists,
// big pack indexes) stay well below this. Files stream to a sink and have no such cap.
constexpr size_t MAX_ANSWER_BYTES = 64 * 1024 * 1024;
// Upper bound on one wait in perform()'s loop, so the idle time-out is checked even while no
// socket has anything to report.
constexpr long POLL_INTERVAL_MS = 25;

std::atomic<double> g_default_timeout{INITIAL_DEFAULT_TIMEOUT_SEC};

std::string trim(std::string_view text) {
    const auto* ws = " \t\r\n";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    // For " text/html\r\n" the first kept position is 1 and the last is 9, so 9 characters are
    // taken.
    return std::string(text.substr(first, text.find_last_not_of(ws) - first + 1));
}

// One easy handle inside a one-handle multi per thread: the multi loop lets us poll in short
// steps for the idle time-out, and both keep their connections alive between calls.
struct ThreadHandles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    ThreadHandles() {
        detail::ensure_curl_ready();
        easy = curl_easy_init();
        multi = curl_multi_init();
    }
    ~ThreadHandles() {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
};

ThreadHandles& thread_handles() {
    thread_local ThreadHandles handles;
    return handles;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks and perform() share during one request. curl holds its address as the user
// pointer, so it must stay in place until the easy handle has left the multi handle.
struct Exchange {
    CURL* easy = nullptr;
    const BodySink* sink = nullptr;
    detail::IdleWatch idle;
    Response response;
    std::string error_body;
    bool sink_stopped = false;
    bool too_large = false;
    // Byte totals at the last progress call; on_progress compares against them to tell real
    // movement from a mere periodic call.
    curl_off_t seen_down = 0, seen_up = 0;
    std::exception_ptr sink_failure;

    explicit Exchange(double idle_seconds) : idle(idle_seconds) {}

    long status_so_far() const {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    exchange.idle.touch();
    // A new status line starts a new answer (after a redirect or "100 Continue"): keep only the last.
    if (line.starts_with("HTTP/")) {
        exchange.response.headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon only, so a value that contains colons itself stays whole.
        // Lower-casing the name here is what lets Response::header() compare directly.
        exchange.response.headers.emplace_back(ascii_lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view piece(data, size * count);
    exchange.idle.touch();
    if (exchange.status_so_far() >= 400) {
        // With 65,000 bytes already held, room is 536 and the rest of the piece is dropped. The
        // whole piece is still reported as consumed, so curl finishes normally and perform() can
        // throw a Status error with the body collected so far.
        const size_t room = MAX_ERROR_BODY - std::min(MAX_ERROR_BODY, exchange.error_body.size());
        exchange.error_body.append(piece.substr(0, room));
        return piece.size();
    }
    if (exchange.sink == nullptr) {
        // Checked before appending, so the stored body never grows past the cap, even by part of a
        // piece.
        if (exchange.response.body.size() + piece.size() > MAX_ANSWER_BYTES) {
            exchange.too_large = true;
            return 0;  // makes curl stop with a write error
        }
        exchange.response.body.append(piece);
        return piece.size();
    }
    try {
        if ((*exchange.sink)(piece)) return piece.size();
        exchange.sink_stopped = true;
    } catch (...) {
        // An exception must not unwind through curl's C frames, so it is kept here and rethrown by
        // perform() once curl has returned.
        exchange.sink_failure = std::current_exception();
    }
    return 0;  // makes curl stop with a write error
}

// Counts upload as well as download, so a long form POST that is still being sent does not run
// into the idle time-out before the answer starts.
int on_progress(void* user, curl_off_t, curl_off_t now_down, curl_off_t, curl_off_t now_up) {
    auto& exchange = *static_cast<Exchange*>(user);
    if (now_down != exchange.seen_down || now_up != exchange.seen_up) {
        exchange.seen_down = now_down;
        exchange.seen_up = now_up;
        exchange.idle.touch();
    }
    return 0;
}

struct Body {
    std::string content;
    std::string content_type;
};

// Runs one request on this thread's handles; throws HttpError on every failure.
Response perform(const std::string& url, const RequestOptions& options, const Body* body, const BodySink* sink) {
    auto& handles = thread_handles();
    CURL* easy = handles.easy;
    curl_easy_reset(easy);  // keeps live connections and caches, drops the previous request's options

    // Read once, so both time-outs of a request rest on the same default even if another thread
    // changes it meanwhile.
    const double fallback = default_timeout();
    const std::string full_url = with_query(url, options.query);
    Exchange exchange(options.idle_timeout.value_or(fallback));
    exchange.easy = easy;
    exchange.sink = sink;
    char error_buffer[CURL_ERROR_SIZE] = {};

    detail::apply_common_options(easy, full_url, options.follow_redirects, options.connect_timeout.value_or(fallback));
    curl_easy_setopt(easy, CURLOPT_URL, full_url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    // curl calls the progress function only when NOPROGRESS is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);

    curl_slist* raw_headers = nullptr;
    for (const auto& [name, value] : options.headers) {
        raw_headers = curl_slist_append(raw_headers, (name + ": " + value).c_str());
    }
    if (body != nullptr) {
        raw_headers = curl_slist_append(raw_headers, ("Content-Type: " + body->content_type).c_str());
        // A header name without a value removes curl's own "Expect: 100-continue", which could
        // otherwise hold the body back while waiting for the server's go-ahead.
        raw_headers = curl_slist_append(raw_headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying the bytes, so `body` must live until the
        // transfer ends. The size is given separately, so zero bytes in the content do not cut it
        // short.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->content.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->content.size()));
    }
    // curl does not copy the list either; this owner frees it when perform() returns or throws,
    // after the transfer is over.
    const Slist headers(raw_headers);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    curl_multi_add_handle(handles.multi, easy);
    bool idle_expired = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(handles.multi, &running) != CURLM_OK || running == 0) break;
        // Tested after curl_multi_perform, so bytes delivered in this very step have already
        // restarted the clock.
        if (exchange.idle.expired()) {
            idle_expired = true;
            break;
        }
        curl_multi_poll(handles.multi, nullptr, 0, POLL_INTERVAL_MS, nullptr);
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    // The transfer's own result arrives only as a message of the multi handle, and it has to be
    // read before the easy handle is removed, which discards it.
    while (CURLMsg* message = curl_multi_info_read(handles.multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    curl_multi_remove_handle(handles.multi, easy);
    // The buffer is a local of this call while the easy handle lives on in the thread, so the
    // pointer is withdrawn before it dangles.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    // The callbacks' reasons come first: a callback that returned 0 also makes curl report a write
    // error, which would otherwise surface as a Network failure. What the sink threw reaches the
    // caller unchanged.
    if (exchange.sink_failure) std::rethrow_exception(exchange.sink_failure);
    if (exchange.sink_stopped) throw HttpError(Category::Aborted, 0, "Transfer of " + full_url + " was stopped");
    if (exchange.too_large) {
        throw HttpError(Category::Decode, 0,
                        "The answer of " + full_url + " is larger than " +
                            std::to_string(MAX_ANSWER_BYTES / (1024 * 1024)) + " MiB");
    }
    if (idle_expired) {
        throw HttpError(Category::Network, 0,
                        "No data from " + full_url + " for " + std::to_string(exchange.idle.seconds()) + " s");
    }
    if (result != CURLE_OK) {
        throw HttpError(Category::Network, detail::curl_failure_kind(result),
                        "Request to " + full_url + " failed: " + detail::curl_failure_text(result, error_buffer));
    }

    Response& response = exchange.response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.effective_url = effective != nullptr ? effective : full_url;
    if (response.status >= 400) {
        throw HttpError(Category::Status, response.status,
                        full_url + " answered with status " + std::to_string(response.status),
                        std::move(exchange.error_body));
    }
    return std::move(response);
}

}  // namespace

ErrorKind HttpError::kind_of(Category category, long status) {
    switch (category) {
        case Category::Network: return ErrorKind::transient;
        case Category::Status: return kind_for_status(status);
        case Category::Decode: return ErrorKind::bad_data;
        case Category::Aborted: return ErrorKind::cancelled;
    }
    return ErrorKind::bad_data;
}

// Only the wanted name needs lower-casing, as on_header stored the others that way. When a header
// is repeated, the first one is returned.
std::optional<std::string> Response::header(std::string_view name) const {
    const std::string wanted = ascii_lower(name);
    for (const auto& [key, value] : headers) {
        if (key == wanted) return value;
    }
    return std::nullopt;
}

json Response::json_body() const {
    auto parsed = parse_json(body);
    if (!parsed) throw HttpError(Category::Decode, status, "The answer of " + effective_url + " is not JSON");
    return std::move(*parsed);
}

Response get(const std::string& url, const RequestOptions& options) {
    return perform(url, options, nullptr, nullptr);
}

Response post_form(const std::string& url, const Pairs& form, const RequestOptions& options) {
    const Body body{form_encode(form), "application/x-www-form-urlencoded"};
    return perform(url, options, &body, nullptr);
}

Response post_json(const std::string& url, const json& value, const RequestOptions& options) {
    // Compact output; the replace handler substitutes invalid UTF-8 with U+FFFD where the default
    // would throw.
    const Body body{value.dump(-1, ' ', false, json::error_handler_t::replace), "application/json"};
    return perform(url, options, &body, nullptr);
}

Response stream(const std::string& url, const BodySink& sink, const RequestOptions& options,
                const std::optional<Pairs>& form) {
    if (!form) return perform(url, options, nullptr, &sink);
    const Body body{form_encode(*form), "application/x-www-form-urlencoded"};
    return perform(url, options, &body, &sink);
}

void set_default_timeout(double seconds) {
    g_default_timeout.store(seconds);
}

double default_timeout() {
    return g_default_timeout.load();
}

std::string form_encode(const Pairs& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        // Every pair adds at least "=", so `out` is empty only before the first one, even when a
        // name and value are both empty.
        if (!out.empty()) out += '&';
        out += url_encode(name) + '=' + url_encode(value);
    }
    return out;
}

std::string url_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The bytes must be unsigned: 0xC3 then gives indexes 12 and 3, hence "%C3", whereas a
    // negative char would index outside HEX.
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

std::string with_query(const std::string& url, const Pairs& query) {
    if (query.empty()) return url;
    std::string out = url;
    // "/s?x=1" with q = "a b" becomes "/s?x=1&q=a%20b"; without a "?" in the address the first
    // pair brings it and later ones use "&".
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : query) {
        out += separator;
        out += url_encode(name) + '=' + url_encode(value);
        separator = '&';
    }
    return out;
}

}  // namespace quelt::http
