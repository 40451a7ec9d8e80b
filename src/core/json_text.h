#pragma once
// The launcher's JSON file format: indent of 4, keys in insertion order, and non-ASCII either
// kept as is or escaped as \uXXXX. Parsing helpers answer "no value" instead of throwing.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quelt {

using json = nlohmann::ordered_json;

enum class NonAscii { Keep, Escape };

// Text of `value` as the launcher writes its files. Invalid UTF-8 is replaced, never thrown.
std::string dump_json_file(const json& value, NonAscii non_ascii = NonAscii::Keep);

// Parsed value, or no value when `text` is not valid UTF-8 JSON (stray text after it included).
std::optional<json> parse_json(std::string_view text);

// Parsed object, or no value when the text is not JSON or not an object.
std::optional<json> parse_json_object(std::string_view text);

}  // namespace quelt
