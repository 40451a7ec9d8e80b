#pragma once
// How the loaders read their remote metadata: one GET whose failure becomes a GameLibError that
// says what was being fetched. `missing` answers 404/400 ("there is no such thing") separately.
#include <optional>
#include <string>

#include "base/text/json_text.h"

namespace quelt::gamelib {

// The body of `url`; throws GameLibError "Could not fetch <what>: <cause>".
std::string fetch_text(const std::string& url, const std::string& what);
// The body parsed as JSON; a body that is not JSON is an error too.
json fetch_json(const std::string& url, const std::string& what);
// As fetch_json, but no value when the server answers 400 or 404: the thing does not exist.
std::optional<json> fetch_json_if_exists(const std::string& url, const std::string& what);

// Compares dotted version texts part by part, numbers as numbers ("47.10" > "47.9"); a part
// with a pre-release suffix ("170-beta") sorts below the same number without one.
bool version_newer(const std::string& a, const std::string& b);

}  // namespace quelt::gamelib
