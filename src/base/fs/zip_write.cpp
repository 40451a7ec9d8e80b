/*
 * Queues members as text or as source paths and leaves the disk alone until write(), which does
 * not change the queue and so can be called again. libzip reads the sources only when the archive
 * is closed, so most input and disk errors surface there.
 */
#include "base/fs/zip_write.h"

#include <zip.h>

#include "base/fs/atomic_file.h"

namespace quelt::fs {

void ZipWriter::add_text(const std::string& name, std::string data) { members_.push_back({name, std::move(data), {}}); }

void ZipWriter::add_file(const std::string& name, const std::filesystem::path& source) {
    members_.push_back({name, {}, source});
}

void ZipWriter::write(const std::filesystem::path& target) const {
    if (!target.parent_path().empty()) std::filesystem::create_directories(target.parent_path());
    const auto temporary = temporary_sibling(target);
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (archive == nullptr) throw ZipError("Cannot create " + temporary.string());
    // Always throws, so the code after a call to it can rely on success. It needs an archive that
    // is still open.
    auto fail = [&](const std::string& why) {
        zip_discard(archive);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw ZipError(why);
    };
    for (const auto& member : members_) {
        // The text is not copied; libzip reads it from `members_` during zip_close.
        zip_source_t* source = member.source.empty()
                                   ? zip_source_buffer(archive, member.data.data(), member.data.size(), 0)
                                   : zip_source_file(archive, member.source.c_str(), 0, -1);
        if (source == nullptr) fail("Cannot add " + member.name + ": " + zip_strerror(archive));
        if (zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // libzip owns the source only once the add succeeds.
            zip_source_free(source);
            fail("Cannot add " + member.name + ": " + zip_strerror(archive));
        }
    }
    if (zip_close(archive) != 0) fail("Cannot write " + target.string() + ": " + zip_strerror(archive));
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    // The archive is already closed here, so `fail` would discard it a second time.
    if (error) {
        std::filesystem::remove(temporary, error);
        throw ZipError("Cannot move the archive to " + target.string());
    }
}

}  // namespace quelt::fs
