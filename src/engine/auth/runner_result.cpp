/*
 * Maps the query and fragment parameters of a redirect to a status record, with a code winning
 * over an error, writes the record as JSON, and finds such an object again by searching output
 * from its end.
 */
#include "engine/auth/runner_result.h"

#include "base/text/text.h"
#include "base/text/url_parts.h"

namespace quelt::auth {

json RunnerResult::to_json() const {
    json line = {{"status", status}};
    if (!url.empty()) line["url"] = url;
    if (!error.empty()) line["error"] = error;
    return line;
}

std::optional<RunnerResult> result_of_redirect(const std::string& address) {
    const url::Params params = url::query_and_fragment_params(address);
    if (!url::first(params, "code").empty()) return RunnerResult{"ok", address, ""};
    if (!url::has(params, "error")) return std::nullopt;
    const std::string error = url::first(params, "error");
    std::string text = url::first(params, "error_description");
    // The description wins over the bare error name, so `error=access_denied` without a
    // description gives status "denied" with the text "access_denied".
    if (text.empty()) text = error;
    if (text.empty()) text = "authorization_error";
    return RunnerResult{error == "access_denied" ? "denied" : "error", address, text};
}

std::optional<json> find_result_line(const std::string& output) {
    size_t end = output.size();
    // Each round cuts one line off the end: for "a", "{}" and a final newline, the first round
    // sees only the empty rest, the second returns the object.
    while (end > 0) {
        size_t start = output.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        const std::string line = trim_whitespace(std::string_view(output).substr(start, end - start));
        if (!line.empty())
            if (auto object = parse_json_object(line)) return object;
        if (start == 0) break;
        end = start - 1;
    }
    return std::nullopt;
}

}  // namespace quelt::auth
