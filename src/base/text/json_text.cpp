/*
 * Writes and reads JSON so that malformed text gives an empty optional instead of an exception.
 * parse_json() runs its cheap text checks before building any value, and the typed readers go
 * through member_or_null(), so a missing member and one of the wrong type end the same way.
 */
#include "base/text/json_text.h"

namespace quelt {

std::string dump_json_file(const json& value, NonAscii non_ascii) {
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw.
    return value.dump(4, ' ', non_ascii == NonAscii::Escape, json::error_handler_t::replace);
}

bool json_nesting_too_deep(std::string_view text) {
    // Only brackets outside strings count, so "[[" in quotes adds nothing. An escape covers
    // exactly one character: after two backslashes a quote still closes the string.
    size_t depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth check above keeps a stray closing bracket from wrapping the unsigned
            // counter; the parser rejects such text later.
            --depth;
        }
    }
    return false;
}

std::optional<json> parse_json(std::string_view text) {
    if (json_nesting_too_deep(text)) return std::nullopt;
    // nlohmann reads a NUL byte as the end of the input, so "{}\0stray" would pass; no valid
    // document holds one (inside a string it must be escaped).
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // nlohmann rejects invalid UTF-8 inside strings, which is what a file with a broken
    // encoding must count as.
    json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<json> parse_json_object(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

const json& member_or_null(const json& object, const std::string& key) {
    // Static, so the returned reference stays valid. A found member refers into object, which must
    // outlive its use.
    static const json none;
    if (!object.is_object()) return none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::string text_member(const json& object, const std::string& key, const std::string& fallback) {
    const json& value = member_or_null(object, key);
    return value.is_string() ? value.get<std::string>() : fallback;
}

std::optional<std::int64_t> integer_member(const json& object, const std::string& key) {
    const json& value = member_or_null(object, key);
    // Tested first because is_number_integer() is also true for unsigned values.
    // 9223372036854775808 is one past the signed maximum and gives nothing, -5 reaches the next
    // check, and 3.0 matches neither.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
                   ? std::optional<std::int64_t>(value.get<std::int64_t>())
                   : std::nullopt;
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

bool flag_member(const json& object, const std::string& key, bool fallback) {
    const json& value = member_or_null(object, key);
    // No conversion takes place: 1 or "true" gives the fallback.
    return value.is_boolean() ? value.get<bool>() : fallback;
}

}  // namespace quelt
