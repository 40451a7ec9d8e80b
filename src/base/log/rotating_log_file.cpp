/*
 * Appends records to one open file and shifts it to numbered names when the next record would
 * reach the limit. open() has to succeed before write() has any effect, because write() returns at
 * once while file_ is null. write() measures the file and may call rotate(), which leaves file_
 * either reopened or null.
 */
#include "base/log/rotating_log_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace quelt {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& path, int n) {
    return std::filesystem::path(path.string() + "." + std::to_string(n));
}

}  // namespace

RotatingLogFile::RotatingLogFile(std::uintmax_t max_bytes, int backup_count)
    : max_bytes_(max_bytes), backup_count_(backup_count) {}

RotatingLogFile::~RotatingLogFile() {
    if (file_) std::fclose(file_);
}

void RotatingLogFile::open(const std::filesystem::path& path) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        throw std::filesystem::filesystem_error("cannot open log file", path,
                                                std::error_code(errno, std::generic_category()));
    }
    // The old file is closed only after the new one has opened, so a failed open throws with the
    // previous file_ and path_ still in use.
    if (file_) std::fclose(file_);
    file_ = f;
    path_ = path;
}

std::uintmax_t RotatingLogFile::current_size() const {
    // Asked of the open file each time, because `Logger::clear` may truncate it from outside.
    struct stat st {};
    // A failed fstat counts as an empty file, which makes write() append without rotating.
    if (::fstat(::fileno(file_), &st) != 0) return 0;
    return static_cast<std::uintmax_t>(st.st_size);
}

void RotatingLogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    if (backup_count_ > 0) {
        // Names move from the highest number down, so no rename lands on a file still waiting to
        // move. With a count of 3, ".3" is removed, ".2" becomes ".3", ".1" becomes ".2" and the
        // current file becomes ".1".
        std::filesystem::remove(with_suffix(path_, backup_count_), ec);
        for (int n = backup_count_ - 1; n >= 1; --n) {
            if (std::filesystem::exists(with_suffix(path_, n), ec))
                std::filesystem::rename(with_suffix(path_, n), with_suffix(path_, n + 1), ec);
        }
        std::filesystem::rename(path_, with_suffix(path_, 1), ec);
    } else {
        std::filesystem::remove(path_, ec);
    }
    file_ = std::fopen(path_.c_str(), "ab");
}

void RotatingLogFile::write(std::string_view record) {
    if (!file_) return;
    // An empty file is never shifted: a single oversized record would only leave empty old files.
    const auto size = current_size();
    // With a limit of 100 and 90 bytes present, a 9-byte record is appended, while a 10-byte one
    // rotates first.
    if (size > 0 && size + record.size() >= max_bytes_) rotate();
    if (!file_) return;
    std::fwrite(record.data(), 1, record.size(), file_);
    std::fflush(file_);
}

}  // namespace quelt
