#pragma once
// The launcher's JSON file format: indent of 4, keys in insertion order, and non-ASCII either
// kept as is or escaped as \uXXXX. Parsing helpers answer "no value" instead of throwing, and so
// do the readers of single members below.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt {

using json = nlohmann::ordered_json;

enum class NonAscii { Keep, Escape };

// Text of `value` as the launcher writes its files. Invalid UTF-8 is replaced, never thrown.
std::string dump_json_file(const json& value, NonAscii non_ascii = NonAscii::Keep);

// Deepest nesting of arrays and objects a document may have. Copying, printing and comparing a
// json value recurse once per level, so a few hundred kilobytes of brackets would otherwise
// overflow the stack of whatever touches the document.
constexpr size_t MAX_JSON_DEPTH = 512;

// True when `text` nests arrays and objects deeper than MAX_JSON_DEPTH (strings are skipped).
bool json_nesting_too_deep(std::string_view text);

// Parsed value, or no value when `text` is not valid UTF-8 JSON (stray text after it included)
// or nests deeper than MAX_JSON_DEPTH.
std::optional<json> parse_json(std::string_view text);

// Parsed object, or no value when the text is not JSON or not an object.
std::optional<json> parse_json_object(std::string_view text);

// Members of outside documents, read without exceptions: `object` may be any value, and a member
// that is missing or of another type counts as absent (json's value() throws for both).
// The member, or a null value.
const json& member_or_null(const json& object, const std::string& key);
// The member's text, or `fallback` when it is not a string.
std::string text_member(const json& object, const std::string& key, const std::string& fallback = {});
// The member as a whole number that fits in 64 bits, or no value.
std::optional<std::int64_t> integer_member(const json& object, const std::string& key);
// The member's truth value, or `fallback` when it is not true or false.
bool flag_member(const json& object, const std::string& key, bool fallback = false);

}  // namespace quelt
