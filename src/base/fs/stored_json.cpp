#include "base/fs/stored_json.h"

#include <chrono>

#include "base/fs/atomic_file.h"
#include "base/log/logger.h"

namespace quelt {

StoredObject read_stored_object(const std::filesystem::path& file) {
    StoredObject result;
    auto text = fs::read_file(file);
    if (!text) return result;
    if (auto parsed = parse_json_object(*text)) {
        result.state = StoredObject::State::Valid;
        result.value = std::move(*parsed);
        return result;
    }
    result.state = StoredObject::State::Damaged;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    // Each damaged content is kept once: the file may be read several times before it is replaced.
    for (int attempt = 1;; ++attempt) {
        auto backup = file;
        backup += ".damaged-" + std::to_string(stamp);
        if (attempt > 1) backup += "-" + std::to_string(attempt);
        auto existing = fs::read_file(backup);
        if (existing && *existing == *text) break;
        if (existing) continue;
        // Same owner-only mode as the most private of these files.
        fs::write_file_atomic(backup, *text, /*owner_only=*/true);
        Logger::warning(file.filename().string() + " was not valid JSON; kept a copy as " + backup.string());
        break;
    }
    return result;
}

}  // namespace quelt
