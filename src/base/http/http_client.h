#pragma once
// The launcher's one HTTP client (libcurl). Blocking calls meant for worker threads; each thread
// keeps its own handle so connections are reused. Error statuses and transport failures throw
// HttpError, whose kind() tells a caller whether trying again can help.
//
// Usage: `auto answer = http::get(url, {.query = {{"q", "sodium"}}}); answer.json_body()`.
// Every call verifies TLS, follows redirects and sends "User-Agent: QueltLauncher/<version>"
// unless the request's own headers name another. Time-outs: `connect_timeout` bounds the TCP/TLS
// set-up, `idle_timeout` bounds any wait without a byte in either direction (counted from the
// start of the request, checked every few tens of milliseconds); both fall back to
// default_timeout(), 30 s unless set_default_timeout() says otherwise. There is no
// limit on the total time of a transfer that keeps moving. DNS answers and TLS sessions are shared
// by all threads; live connections are kept per thread (sharing them across threads is not safe
// in libcurl).
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors/error_kind.h"
#include "base/text/json_text.h"

namespace quelt::http {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RequestOptions {
    // Members have explicit initialisers so designated initialisers may name any subset.
    Pairs query = {};    // appended to the address, URL-encoded
    Pairs headers = {};  // "Name", "value"
    std::optional<double> connect_timeout = {};  // seconds; none: the process-wide default
    std::optional<double> idle_timeout = {};     // seconds without a byte before giving up; none: default
    bool follow_redirects = true;
};

struct Response {
    long status = 0;
    std::string body;
    Pairs headers;  // names in lower case
    std::string effective_url;

    std::optional<std::string> header(std::string_view name) const;
    json json_body() const;  // throws HttpError(Category::Decode) when the body is not JSON
};

enum class Category {
    Network,  // could not connect, reset, time-out (worth a retry), or an address refused
    Status,   // the server answered with an error status (see status())
    Decode,   // the answer was not what was expected
    Aborted,  // the caller's sink asked to stop
};

// kind(): Network is transient unless the transport refused the address itself (an unsupported
// scheme, a bad certificate: refused), Status follows kind_for_status (408, 429, 5xx transient,
// other 4xx refused), Decode is bad_data, Aborted cancelled.
class HttpError : public KindedError {
public:
    HttpError(Category category, long status, const std::string& message, std::string body = {})
        : KindedError(message, kind_of(category, status)),
          category_(category),
          status_(status),
          body_(std::move(body)) {}
    // A transport failure whose kind the transport tells.
    HttpError(Category category, ErrorKind kind, const std::string& message)
        : KindedError(message, kind), category_(category), status_(0) {}
    Category category() const { return category_; }
    long status() const { return status_; }  // 0 unless category() is Status
    // The error answer's body (first 64 KiB) for Status errors: services explain refusals there.
    const std::string& body() const { return body_; }
    // True for failures that may pass on a second try: network trouble, 408, 429 and 5xx.
    bool transient() const { return kind() == ErrorKind::transient; }

private:
    static ErrorKind kind_of(Category category, long status);

    Category category_;
    long status_;
    std::string body_;
};

// Called with each piece of the body as it arrives; return false to stop the transfer (the call
// then throws HttpError(Category::Aborted)). Error answers (>= 400) never reach the sink.
using BodySink = std::function<bool(std::string_view chunk)>;

Response get(const std::string& url, const RequestOptions& options = {});
Response post_form(const std::string& url, const Pairs& form, const RequestOptions& options = {});
Response post_json(const std::string& url, const json& body, const RequestOptions& options = {});
// Streams the body of a GET (or, with `form`, a form POST) to `sink`; Response.body stays empty.
Response stream(const std::string& url, const BodySink& sink, const RequestOptions& options = {},
                const std::optional<Pairs>& form = std::nullopt);

// Process-wide connect and idle time-out for requests that set none. Thread-safe.
void set_default_timeout(double seconds);
double default_timeout();

// Percent-encodes everything but RFC 3986 unreserved characters (space becomes %20).
std::string url_encode(std::string_view text);
// "a=1&b=x%20y": a form body.
std::string form_encode(const Pairs& form);
// `url` with `query` appended after "?" (or "&" when it already has a query).
std::string with_query(const std::string& url, const Pairs& query);

}  // namespace quelt::http
