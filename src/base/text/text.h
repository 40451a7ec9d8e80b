#pragma once
// Small text helpers shared by the engine and the window.
#include <string>
#include <string_view>

namespace quelt {

// `text` without white space (space, tab, line breaks, form feed, vertical tab) at either end.
inline std::string trim_whitespace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

}  // namespace quelt
