#pragma once
// The request routine every step of the sign-in chain goes through: the single-request retry rule
// (three attempts, pauses of 0.6 s and 1.2 s after transport errors, 408, 429 and 5xx), a 20 s
// time-out, "Accept: application/json" on every request, and the two readers of an answer. Error
// messages name the step ("xsts authorize failed: HTTP 401 {...}") and never carry a token.
#include <functional>
#include <string>

#include "base/errors/retry.h"
#include "base/http/http_client.h"
#include "base/text/json_text.h"

namespace quelt::auth {

struct AuthAnswer {
    long status = 0;
    json body;  // an object; a body that is not JSON becomes {"raw": text}
};

class AuthHttp {
public:
    // `sleep` waits between attempts (tests may shorten it).
    explicit AuthHttp(std::function<void(double seconds)> sleep = {});

    // The answer of any status (the lenient reader); throws AuthError for a transport failure on
    // the last attempt or a JSON answer that is not an object.
    AuthAnswer post_form(const std::string& context, const std::string& url, const http::Pairs& form) const;
    AuthAnswer post_json(const std::string& context, const std::string& url, const json& body) const;
    AuthAnswer get(const std::string& context, const std::string& url, const http::Pairs& headers) const;

    // The strict reader: the body of a successful answer, else AuthError
    // "{context} failed: HTTP {status} {payload}", of kind needs_sign_in for a refusal (4xx) and
    // transient for 408, 429 and 5xx.
    static json strict(const std::string& context, const AuthAnswer& answer);

private:
    AuthAnswer send(const std::string& context, const std::function<http::Response()>& request) const;
    RetryPolicy retry_;
};

// The body read as an object (the readers' step 5); throws AuthError for other JSON values.
json read_answer_body(const std::string& context, const std::string& body);

}  // namespace quelt::auth
