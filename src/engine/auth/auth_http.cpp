#include "engine/auth/auth_http.h"

#include <chrono>
#include <thread>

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

AuthHttp::AuthHttp(std::function<void(double)> sleep) : sleep_(std::move(sleep)) {
    if (!sleep_) sleep_ = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
}

AuthAnswer AuthHttp::send(const std::string& context, const std::function<http::Response()>& request) const {
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt >= HTTP_RETRY_ATTEMPTS;
        long status = 0;
        std::string body;
        try {
            const http::Response response = request();
            status = response.status;
            body = response.body;
        } catch (const http::HttpError& error) {
            if (error.category() != http::Category::Status) {
                if (last) throw AuthError(context + " request error: " + redact(std::string(error.what())));
                sleep_(HTTP_RETRY_BACKOFF_SEC * attempt);
                continue;
            }
            status = error.status();
            body = error.body();
        }
        if (status >= 500 && !last) {
            sleep_(HTTP_RETRY_BACKOFF_SEC * attempt);
            continue;
        }
        return {status, read_answer_body(context, body)};
    }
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
    if (answer.status >= 400)
        throw AuthError(context + " failed: HTTP " + std::to_string(answer.status) + " " + redact(answer.body));
    return answer.body;
}

}  // namespace quelt::auth
