#pragma once
// Reading one of the launcher's JSON object files (versions, profiles, settings) before a
// change is written back. A damaged file is kept beside itself as "<name>.damaged-<time>" first:
// it may be the only copy of the user's records, and the write that follows replaces it.
#include <filesystem>

#include "base/text/json_text.h"

namespace quelt {

struct StoredObject {
    enum class State { Missing, Valid, Damaged };
    State state = State::Missing;
    json value = json::object();  // the file's object when Valid, else empty
};

// Throws std::filesystem::filesystem_error when the file exists but cannot be read.
StoredObject read_stored_object(const std::filesystem::path& file);

}  // namespace quelt
