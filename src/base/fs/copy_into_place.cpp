#include "base/fs/copy_into_place.h"

#include <system_error>

#include "base/fs/atomic_file.h"

namespace quelt::fs {

void copy_into_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace stdfs = std::filesystem;
    if (to.has_parent_path()) stdfs::create_directories(to.parent_path());
    const auto temporary = temporary_sibling(to);
    try {
        stdfs::copy_file(from, temporary, stdfs::copy_options::overwrite_existing);
        // A restored backup or an override must not look newer than the file it came from.
        stdfs::last_write_time(temporary, stdfs::last_write_time(from));
        stdfs::rename(temporary, to);
    } catch (...) {
        std::error_code ignored;
        stdfs::remove(temporary, ignored);
        throw;
    }
}

}  // namespace quelt::fs
