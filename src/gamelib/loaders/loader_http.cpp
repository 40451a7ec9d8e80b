/*
 * Fetches text and JSON for the loaders, with retries, and reports HTTP failures and invalid JSON
 * as GameLibErrors that say what was being fetched. Separately, it orders version strings by
 * comparing them part by part.
 */
#include "gamelib/loaders/loader_http.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/errors/retry.h"
#include "base/http/http_client.h"
#include "gamelib/errors.h"

namespace quelt::gamelib {

namespace {

std::optional<std::string> fetch(const std::string& url, const std::string& what, bool absent_ok) {
    try {
        return with_retry(METADATA_RETRY, [&] { return http::get(url).body; });
    } catch (const http::HttpError& error) {
        // Both 404 and 400 count as absence, but only for callers that allow it. Other failures
        // keep their kind in the error below.
        if (absent_ok && error.category() == http::Category::Status && (error.status() == 404 || error.status() == 400))
            return std::nullopt;
        throw GameLibError("Could not fetch " + what + ": " + error.what(), error.kind());
    }
}

json parse_or_throw(const std::string& body, const std::string& what) {
    auto document = parse_json(body);
    if (!document) throw GameLibError("The " + what + " is not valid JSON");
    return *document;
}

struct Part {
    long number = -1;  // -1: not a number
    std::string text;
};

std::vector<Part> split_version(const std::string& version) {
    std::vector<Part> parts;
    size_t start = 0;
    // The bound includes the end, so "1." gives the parts "1" and "", and an empty version gives
    // one empty part.
    while (start <= version.size()) {
        size_t end = version.find_first_of(".-+_", start);
        if (end == std::string::npos) end = version.size();
        std::string piece = version.substr(start, end - start);
        Part part;
        part.text = piece;
        // At most nine digits are read as a number, which fits even a 32-bit long; longer runs are
        // compared as text.
        if (!piece.empty() && piece.size() < 10 &&
            std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }))
            part.number = std::stol(piece);
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

}  // namespace

// With absence not allowed, fetch returns a value or throws, so the dereference always has one.
std::string fetch_text(const std::string& url, const std::string& what) { return *fetch(url, what, false); }

json fetch_json(const std::string& url, const std::string& what) { return parse_or_throw(fetch_text(url, what), what); }

std::optional<json> fetch_json_if_exists(const std::string& url, const std::string& what) {
    auto body = fetch(url, what, true);
    if (!body) return std::nullopt;
    return parse_or_throw(*body, what);
}

bool version_newer(const std::string& a, const std::string& b) {
    auto left = split_version(a), right = split_version(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A missing part ranks above a suffix word ("1.0" > "1.0-beta") and below a number.
        if (i >= left.size()) return right[i].number < 0;
        if (i >= right.size()) return left[i].number >= 0;
        const Part &l = left[i], &r = right[i];
        if (l.number >= 0 && r.number >= 0) {
            // Compared as numbers, so "1.20.10" is newer than "1.20.9", which text order would
            // reverse.
            if (l.number != r.number) return l.number > r.number;
        } else if (l.number >= 0 || r.number >= 0) {
            return l.number >= 0;
        } else if (l.text != r.text) {
            return l.text > r.text;
        }
    }
    // Equal versions must give false both ways, since std::stable_sort needs a strict ordering.
    return false;
}

}  // namespace quelt::gamelib
