#pragma once
// Remembers each jar's metadata by path, size and modification time, so listing a folder of a
// few hundred mods opens only the jars that are new or changed since the last listing. One cache
// serves the whole run (shared()); it is safe to use from several threads.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "engine/mods/mod_metadata.h"

namespace quelt {

class ModMetadataCache {
public:
    static ModMetadataCache& shared();

    // The jar's metadata, read now only when the cache holds none for this size and time.
    ModMetadata get(const std::filesystem::path& jar, std::uintmax_t size, std::filesystem::file_time_type modified);
    // How many jars were opened so far (for tests and the log).
    std::size_t reads() const;
    void clear();

private:
    struct Slot {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        ModMetadata meta;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Slot> slots_;
    std::size_t reads_ = 0;
};

}  // namespace quelt
