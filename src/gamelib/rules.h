#pragma once
// Decides whether a library or an argument applies, from its "rules" list. Rules are read in
// order and the last one that matches decides; a missing list allows. Use rules_allow().
// An "os" "version" pattern is a regular expression; one that cannot be read, or that uses groups,
// alternation, counted repetition or more than four repetitions, matches nothing.
#include <map>
#include <string>

#include "base/text/json_text.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// Launch features that argument rules test, e.g. "is_demo_user", "has_custom_resolution".
// A feature that is not listed counts as false.
using Features = std::map<std::string, bool>;

bool rules_allow(const json& rules, const Platform& platform, const Features& features = {});

// Numeric comparison of dotted versions ("10.0.17134" against "10.0.9600"); -1, 0 or 1.
int compare_dotted(const std::string& a, const std::string& b);

}  // namespace quelt::gamelib
