#include "engine/auth/auth_http.h"

#include "engine/auth/auth_constants.h"
#include "engine/auth/auth_errors.h"
#include "engine/auth/redact.h"

namespace quelt::auth {

namespace {

http::RequestOptions options(http::Pairs headers = {}) {
    headers.emplace_back("Accept", "application/json");
    return {.headers = std::move(headers), .connect_timeout = HTTP_TIMEOUT_SEC, .idle_timeout = HTTP_TIMEOUT_SEC};
}

}  // namespace

json read_answer_body(const std::string& context, const std::string& body) {
    auto parsed = parse_json(body);
    if (!parsed) return json{{"raw", body}};
    if (!parsed->is_object()) throw AuthError(context + " returned unexpected payload: " + redact(*parsed));
    return std::move(*parsed);
}

AuthHttp::AuthHttp(std::function<void(double)> sleep)
    : retry_{.attempts = HTTP_RETRY_ATTEMPTS, .backoff = HTTP_RETRY_BACKOFF_SEC, .sleep = std::move(sleep)} {}

AuthAnswer AuthHttp::send(const std::string& context, const std::function<http::Response()>& request) const {
    long status = 0;
    std::string body;
    try {
        // Refusals come back as answers: the steps read their error bodies. What may pass with
        // time is thrown so the retry rule sees it; after the last try it is read the same way.
        const http::Response response = with_retry(retry_, [&] {
            try {
                return request();
            } catch (const http::HttpError& error) {
                if (error.category() != http::Category::Status || error.transient()) throw;
                http::Response refusal;
                refusal.status = error.status();
                refusal.body = error.body();
                return refusal;
            }
        });
        status = response.status;
        body = response.body;
    } catch (const http::HttpError& error) {
        if (error.category() != http::Category::Status)
            throw AuthError(context + " request error: " + redact(std::string(error.what())), {}, error.kind());
        status = error.status();
        body = error.body();
    }
    return {status, read_answer_body(context, body)};
}

AuthAnswer AuthHttp::post_form(const std::string& context, const std::string& url, const http::Pairs& form) const {
    return send(context, [&] { return http::post_form(url, form, options()); });
}

AuthAnswer AuthHttp::post_json(const std::string& context, const std::string& url, const json& body) const {
    return send(context, [&] { return http::post_json(url, body, options()); });
}

AuthAnswer AuthHttp::get(const std::string& context, const std::string& url, const http::Pairs& headers) const {
    return send(context, [&] { return http::get(url, options(headers)); });
}

json AuthHttp::strict(const std::string& context, const AuthAnswer& answer) {
    if (answer.status >= 400) {
        // Every step presents a code, a grant or a token; when a step refuses it, only a new
        // sign-in helps. The refusals of the account itself (XSTS, no game) are told apart earlier.
        const ErrorKind kind = kind_for_status(answer.status);
        throw AuthError(context + " failed: HTTP " + std::to_string(answer.status) + " " + redact(answer.body), {},
                        kind == ErrorKind::refused ? ErrorKind::needs_sign_in : kind);
    }
    return answer.body;
}

}  // namespace quelt::auth
