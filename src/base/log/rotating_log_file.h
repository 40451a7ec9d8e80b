#pragma once
// An append-only text file that is shifted to ".1", ".2", ... before a record would bring it to
// its size limit. Open it with open(); write() whole records. Not thread-safe: the log holds a lock.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace quelt {

class RotatingLogFile {
public:
    RotatingLogFile(std::uintmax_t max_bytes, int backup_count);
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Creates the folder with its parents and opens the file for appending.
    // Throws std::filesystem::filesystem_error when that is not possible.
    void open(const std::filesystem::path& path);
    bool is_open() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // Appends `record` (rotating first when needed). Errors are swallowed: a log must never
    // be the reason an operation fails.
    void write(std::string_view record);

private:
    std::uintmax_t current_size() const;
    void rotate();

    std::uintmax_t max_bytes_;
    int backup_count_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace quelt
