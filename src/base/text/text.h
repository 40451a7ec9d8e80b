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

// `text` with A-Z turned to a-z and every other byte kept: ids, hex digests, file suffixes and
// protocol words are ASCII, and the C locale's tolower must not touch UTF-8 bytes.
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace quelt
