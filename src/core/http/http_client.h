#pragma once
// The launcher's one HTTP client (libcurl). Blocking calls meant for worker threads; each thread
// keeps its own handle so connections are reused. Error statuses and transport failures throw
// HttpError, whose category tells a caller whether trying again can help.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_text.h"

namespace quelt::http {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RequestOptions {
    Pairs query;    // appended to the address, URL-encoded
    Pairs headers;  // "Name", "value"
    std::optional<double> connect_timeout;  // seconds; none: the process-wide default
    std::optional<double> idle_timeout;     // seconds without a byte before giving up; none: default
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
    Network,  // could not connect, reset, time-out: worth a retry
    Status,   // the server answered with an error status (see status())
    Decode,   // the answer was not what was expected
    Aborted,  // the caller's sink asked to stop
};

class HttpError : public std::runtime_error {
public:
    HttpError(Category category, long status, const std::string& message)
        : std::runtime_error(message), category_(category), status_(status) {}
    Category category() const { return category_; }
    long status() const { return status_; }  // 0 unless category() is Status
    // True for failures that may pass on a second try: network trouble, 408, 429 and 5xx.
    bool transient() const;

private:
    Category category_;
    long status_;
};

// Called with each piece of the body as it arrives; return false to stop the transfer.
using BodySink = std::function<bool(std::string_view chunk)>;

Response get(const std::string& url, const RequestOptions& options = {});
Response post_form(const std::string& url, const Pairs& form, const RequestOptions& options = {});
Response post_json(const std::string& url, const json& body, const RequestOptions& options = {});
// Streams the body of a GET (or, with `form`, a form POST) to `sink`; Response.body stays empty.
Response stream(const std::string& url, const BodySink& sink, const RequestOptions& options = {},
                const std::optional<Pairs>& form = std::nullopt);

// Process-wide idle time-out for requests that set none (the start-up connectivity check sets it).
void set_default_timeout(double seconds);
double default_timeout();

std::string url_encode(std::string_view text);
std::string with_query(const std::string& url, const Pairs& query);

}  // namespace quelt::http
