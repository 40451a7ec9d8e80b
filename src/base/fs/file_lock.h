#pragma once
// An advisory lock across processes on one of the launcher's files, held for the life of the
// object. The lock lives on "<file>.lock" beside it, so the file itself can still be replaced by
// a rename while the lock is held. Take it around every read-modify-write of a shared file:
// the window and the command line may work on the same game folder at once.
#include <filesystem>

namespace quelt::fs {

class FileLock {
public:
    // Blocks until the lock is held. Creates missing parent folders. Throws
    // std::filesystem::filesystem_error when the lock file cannot be opened.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace quelt::fs
