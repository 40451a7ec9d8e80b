#include "core/json_text.h"

namespace quelt {

std::string dump_json_file(const json& value, NonAscii non_ascii) {
    return value.dump(4, ' ', non_ascii == NonAscii::Escape, json::error_handler_t::replace);
}

std::optional<json> parse_json(std::string_view text) {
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

}  // namespace quelt
