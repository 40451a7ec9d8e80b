#pragma once
// The one JSON line the sign-in window prints, both ways: the runner builds it from the redirect
// it saw, the caller finds it in the runner's output.
#include <optional>
#include <string>

#include "base/text/json_text.h"

namespace quelt::auth {

struct RunnerResult {
    std::string status = "cancelled";  // "ok", "denied", "error" or "cancelled"
    std::string url;
    std::string error;
    int exit_code() const { return status == "ok" ? 0 : 1; }
    json to_json() const;  // `url` and `error` only when not empty
};

// What a desktop redirect means: "ok" with a code, "denied"/"error" with an error; no value for a
// redirect that carries neither (the window stays open).
std::optional<RunnerResult> result_of_redirect(const std::string& address);

// The last line of `output` that is a JSON object, skipping blank and non-JSON lines.
std::optional<json> find_result_line(const std::string& output);

}  // namespace quelt::auth
