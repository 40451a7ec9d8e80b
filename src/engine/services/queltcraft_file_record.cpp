/*
 * Reads the parts of one JSON file record that a download needs: the form fields to send, and the
 * size and digest the file must have. Size and digest are looked up through one helper that gives
 * null for a missing key, so an incomplete record ends in no value.
 */
#include "engine/services/queltcraft_file_record.h"

#include "base/text/text.h"

namespace quelt {

namespace {

// The result refers into `record` or to a shared null, so `record` must outlive it.
const json& member(const json& record, const char* key) {
    static const json none;
    return record.is_object() && record.contains(key) ? record[key] : none;
}

std::string form_value(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> file_record_form(const json& file_record) {
    std::vector<std::pair<std::string, std::string>> form;
    if (!file_record.is_object()) return form;
    for (const auto& item : file_record.items()) form.emplace_back(item.key(), form_value(item.value()));
    return form;
}

std::optional<std::uint64_t> file_record_size(const json& file_record) {
    const json& size = member(file_record, "size");
    if (size.is_number_integer()) {
        const auto value = size.get<std::int64_t>();
        return value > 0 ? std::optional<std::uint64_t>(value) : std::nullopt;
    }
    if (!size.is_string()) return std::nullopt;
    const std::string text = trim_whitespace(size.get<std::string>());
    // Eighteen digits always fit 64 bits, so std::stoull cannot overflow; the digit test also
    // stops "-5", which it would wrap.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto value = std::stoull(text);
    return value > 0 ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<std::string> file_record_sha1(const json& file_record) {
    const json& value = member(file_record, "sha1");
    const std::string sha1 = ascii_lower(value.is_string() ? trim_whitespace(value.get<std::string>()) : "");
    return sha1.empty() ? std::nullopt : std::optional<std::string>(sha1);
}

}  // namespace quelt
