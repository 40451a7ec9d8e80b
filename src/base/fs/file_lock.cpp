/*
 * Takes an exclusive flock on a side file in the constructor and drops it in the destructor,
 * leaving the side file on disk for the next holder.
 */
#include "base/fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quelt::fs {

FileLock::FileLock(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    auto lock_path = file;
    lock_path += ".lock";
    // Owner-only, like the most private file it guards (profiles.json).
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw std::filesystem::filesystem_error("cannot open lock file", lock_path,
                                                std::error_code(errno, std::generic_category()));
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // Saved first because close may change errno. The descriptor is closed by hand, since no
        // destructor runs for an object whose constructor throws.
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::filesystem::filesystem_error("cannot lock file", lock_path,
                                                std::error_code(err, std::generic_category()));
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quelt::fs
