#pragma once
// Remembers the SHA-1 of files already read, by path, size and modification time, so a pack
// whose files did not change is not read again at every launch. Kept as a small JSON file in the
// launcher's own data; a missing or damaged file is an empty cache, never an error.
//
// Usage:
//   auto& digests = fs::DigestCache::at(game_dir / "file_digests.json");
//   if (digests.sha1(jar) == expected) ...;
//   digests.save();
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace quelt::fs {

class DigestCache {
public:
    // A file changed again within its file system's time-stamp resolution keeps its time stamp.
    // So an entry counts only when the file's time lies at least this far before the moment it
    // was read; a file written just now is read once more on its next check.
    static constexpr std::chrono::seconds RACY_WINDOW{2};
    // Beyond this the entries checked longest ago are dropped when the cache is saved.
    static constexpr std::size_t MAX_ENTRIES = 50000;

    // A cache kept in `store`; nothing is read before the first look-up.
    explicit DigestCache(std::filesystem::path store);

    // The process-wide cache kept in `store`: every user of one file shares its entries.
    static DigestCache& at(const std::filesystem::path& store);

    // The SHA-1 of `file` as 40 lower-case hex digits: the remembered one when the path, size
    // and modification time are those it was read with, else read now and remembered.
    // Throws std::runtime_error when the file cannot be read.
    std::string sha1(const std::filesystem::path& file);

    // Writes the cache (whole, through a temporary file) when it changed. Never throws: a cache
    // that cannot be written only costs a slower next check.
    void save();

    // Files read since this object was made; for tests and benchmarks.
    std::size_t files_hashed() const;

private:
    struct Entry {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;  // file-clock ticks
        std::int64_t checked = 0;   // when it was read, same clock
        std::string sha1;
    };
    void load_locked();

    std::filesystem::path store_;
    mutable std::mutex mutex_;
    bool loaded_ = false;
    bool changed_ = false;
    std::size_t hashed_ = 0;
    std::map<std::string, Entry> entries_;
};

}  // namespace quelt::fs
