#pragma once
// Reading and editing addresses without a network library: the parts of an address, its query
// and fragment parameters, and form encoding with "+" for a space. Used where an address comes
// from outside (a sign-in redirect) and must be judged by its parts, not by substring tests.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelt::url {

using Params = std::vector<std::pair<std::string, std::string>>;

struct Parts {
    std::string scheme;    // lower case, without "://"
    std::string host;      // as written (no user info, no port)
    std::string port;      // digits or empty
    std::string path;      // from the first "/" up to "?" or "#", may be empty
    std::string query;     // without "?"
    std::string fragment;  // without "#"
};

// The parts of `address`; an address without "://" gives empty parts.
Parts split(std::string_view address);

// "%41+b" -> "A b" (with `plus_is_space`); malformed escapes stay as they are.
std::string decode(std::string_view text, bool plus_is_space = true);

// Pairs of a form-encoded query in order; a name without "=" has an empty value.
Params parse_query(std::string_view query);

// Form encoding: unreserved characters kept, a space as "+", everything else as %XX.
std::string form_encode(const Params& pairs);

// The parameters of the query, then those of the fragment (a leading "#" ignored).
Params query_and_fragment_params(std::string_view address);

// First value of `name` in `params`, or empty.
std::string first(const Params& params, std::string_view name);
bool has(const Params& params, std::string_view name);

// Adds pairs to the query of `address`: an existing name gets its value replaced in place (a
// repeated name keeps its last value), a new one is appended, and a pair with an empty value
// removes the name. Empty values already in the query are kept. The fragment stays.
std::string add_params(const std::string& address, const Params& pairs);

// Host in lower case without a trailing dot.
std::string normalized_host(std::string_view host);
// Path in lower case without a trailing "/".
std::string normalized_path(std::string_view path);

}  // namespace quelt::url
