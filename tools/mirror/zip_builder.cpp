/*
 * Packs name and data pairs into a zip that libzip builds in a memory buffer, then reads that
 * buffer back as a string. The file variant hands the string to the atomic file writer, so the
 * target path is not touched until packing has succeeded. libzip reads the members' data when the
 * archive is closed, not when it is added, so `members` must stay unchanged until then.
 */
#include "zip_builder.h"

#include <zip.h>

#include <stdexcept>

#include "base/fs/atomic_file.h"

namespace quelt::mirror {
namespace {
constexpr time_t FIXED_MTIME = 1704067200;  // 2024-01-01
}  // namespace

std::string make_zip(const ZipMembers& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) throw std::runtime_error("cannot build a zip in memory");
    // The opened archive owns `buffer` and zip_close() gives that hold up; this second one keeps
    // the finished bytes readable afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, data] : members) {
        zip_int64_t index;
        // "mods/" is added as "mods", because zip_dir_add() puts the slash back itself; the data
        // of such a pair is ignored.
        if (!name.empty() && name.back() == '/') {
            index = zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // zip_file_add() takes over the source only when it succeeds.
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            zip_source_free(buffer);
            throw std::runtime_error("cannot add " + name + " to a zip");
        }
        // A fixed time stamp keeps the bytes, and so the checksums, the same whenever the same
        // members are packed: worlds publish some artifacts more than once.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), FIXED_MTIME, 0);
    }
    if (zip_close(archive) != 0) {
        zip_source_free(buffer);
        throw std::runtime_error("cannot finish a zip in memory");
    }
    std::string bytes;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    // The position at the end of the buffer is the archive's size.
    bytes.resize(static_cast<size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

void write_zip(const std::filesystem::path& path, const ZipMembers& members) {
    fs::write_file_atomic(path, make_zip(members));
}

}  // namespace quelt::mirror
