/*
 * Lists the members of a zip archive and reads one of them into memory, through libzip. Each call
 * opens the archive itself and closes it on return, so no state is shared between calls and a
 * caller that lists and then reads opens the file twice. Failures are thrown as fs::ZipError with
 * the path in the message.
 */
#include "engine/packs/archive_member.h"

#include <zip.h>

#include <memory>

#include "base/fs/zip_extract.h"

namespace quelt::packs {

namespace {

struct ArchiveCloser {
    // zip_discard closes without writing anything back, which suits an archive opened only for
    // reading.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive open_archive(const std::filesystem::path& path) {
    int code = 0;
    // ZIP_CHECKCONS adds consistency checks, so an archive with contradictory headers fails here
    // rather than on a later read.
    Archive archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied into a string first, because zip_error_fini may free the text it points to.
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw fs::ZipError("Cannot open archive " + path.string() + ": " + message);
    }
    return archive;
}

}  // namespace

std::vector<std::string> archive_member_names(const std::filesystem::path& path) {
    auto archive = open_archive(path);
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // An unreadable name becomes empty text, as a string cannot be built from null.
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::string read_archive_member(const std::filesystem::path& path, const std::string& name, std::uint64_t max_bytes) {
    auto archive = open_archive(path);
    const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) throw fs::ZipError(name + " not found in " + path.string());
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Refuses by the declared size before inflating anything; when no size is known, the loop
    // below decides.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > max_bytes)
        throw fs::ZipError(name + " in " + path.string() + " is too large");
    // Declared after archive, so it is destroyed first and the member is closed before its
    // archive.
    std::unique_ptr<zip_file_t, FileCloser> member(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!member) throw fs::ZipError("Cannot open " + name + " in " + path.string() + ": " + zip_strerror(archive.get()));
    std::string content;
    char buffer[64 * 1024];
    zip_int64_t got;
    // The stored size may lie; the cap holds for what is actually inflated.
    while ((got = zip_fread(member.get(), buffer, sizeof buffer)) > 0) {
        // Tested before appending, so content never exceeds max_bytes; exactly max_bytes is
        // allowed. With a cap of 100000, 65536 bytes held and 40000 more read, the sum of 105536
        // throws.
        if (content.size() + static_cast<std::uint64_t>(got) > max_bytes)
            throw fs::ZipError(name + " in " + path.string() + " is too large");
        content.append(buffer, static_cast<size_t>(got));
    }
    // Zero is the normal end and a negative count an error, so partly read content is never
    // returned.
    if (got < 0) throw fs::ZipError(name + " in " + path.string() + " is damaged: " + zip_file_strerror(member.get()));
    return content;
}

}  // namespace quelt::packs
