#pragma once
// Reading one file record of the maker's pack server ({"name", "path", "download_url", "size",
// "sha1", ...}): the form body that fetches it and what the file must be. Shared by the
// installation's fetches and the synchronisation, so both check a file the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

// The record's fields as a form body: texts as they are, null as "", everything else as its
// JSON text (numbers "12", booleans "true").
std::vector<std::pair<std::string, std::string>> file_record_form(const json& file_record);

// `size` as a whole number, or a text of digits with blanks around; none for 0, less, or anything
// else.
std::optional<std::uint64_t> file_record_size(const json& file_record);

// `sha1` trimmed and in lower case; none when it is missing or blank.
std::optional<std::string> file_record_sha1(const json& file_record);

}  // namespace quelt
