/*
 * Looks a jar up under its normalised path and answers the stored metadata only while size and
 * modification time both still match; otherwise it reads the jar and overwrites the slot. One
 * mutex guards the map and the counter.
 */
#include "engine/mods/metadata_cache.h"

namespace quelt {

ModMetadataCache& ModMetadataCache::shared() {
    static ModMetadataCache cache;
    return cache;
}

ModMetadata ModMetadataCache::get(const std::filesystem::path& jar, std::uintmax_t size,
                                  std::filesystem::file_time_type modified) {
    const std::string key = jar.lexically_normal().string();
    {
        std::lock_guard lock(mutex_);
        auto found = slots_.find(key);
        if (found != slots_.end() && found->second.size == size && found->second.modified == modified)
            return found->second.meta;
    }
    // Read outside the lock: two threads may both read a new jar, which is harmless.
    ModMetadata meta = read_mod_metadata(jar);
    std::lock_guard lock(mutex_);
    // Counts finished reads, so two threads that both read one new jar add two.
    ++reads_;
    slots_[key] = Slot{size, modified, meta};
    return meta;
}

std::size_t ModMetadataCache::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

void ModMetadataCache::clear() {
    std::lock_guard lock(mutex_);
    slots_.clear();
}

}  // namespace quelt
