/*
 * Walks the archive in order and passes each member through a chain of checks before anything is
 * written for it: the caller's filters, the prefix, the name itself, the link type, and last where
 * the path leads on disk. Filtered members vanish silently, unsafe ones go into the report, and
 * failures end the run as ZipError. One byte budget is shared by all members and shrinks as
 * write_member unpacks them.
 */
#include "base/fs/zip_extract.h"

#include <zip.h>

#include <fstream>
#include <memory>

#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"

namespace quelt::fs {

namespace {

// Discarding closes the archive without writing changes back, which suits one that is only read.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr zip_uint8_t OPSYS_UNIX = 3;
constexpr unsigned UNIX_TYPE_MASK = 0170000, UNIX_LINK = 0120000, UNIX_OWNER_EXEC = 0100;

// For members made on Unix the mode sits in the upper 16 bits: attributes 0xA1FF0000 give 0xA1FF,
// octal 0120777, a symbolic link. Others get 0, which matches neither the link test nor the
// executable test.
unsigned unix_mode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0 || opsys != OPSYS_UNIX) return 0;
    return attributes >> 16;
}

// An excluded prefix wins over `accept`, which is not even asked then. Empty prefixes are ignored,
// since each name starts with one and everything would be left out.
bool excluded(const std::string& name, const ExtractOptions& options) {
    for (const auto& prefix : options.exclude_prefixes)
        if (!prefix.empty() && name.starts_with(prefix)) return true;
    return options.accept && !options.accept(name);
}

// `budget` is what the extraction may still write; counted from the bytes really unpacked, since
// the sizes the archive declares can lie.
void write_member(zip_t* archive, zip_uint64_t index, const std::string& name, const std::filesystem::path& path,
                  std::uint64_t& budget, std::uint64_t limit) {
    std::unique_ptr<zip_file_t, FileCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) throw ZipError("Cannot open archive member " + name + ": " + zip_strerror(archive));
    auto temporary = temporary_sibling(path);
    try {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw ZipError("Cannot write " + temporary.string());
        char buffer[64 * 1024];
        zip_int64_t count;
        while ((count = zip_fread(member.get(), buffer, sizeof buffer)) > 0) {
            // Checked before the chunk is written. With 100,000 bytes left, a full chunk of 65,536
            // leaves 34,464, and a second full chunk is refused.
            if (static_cast<std::uint64_t>(count) > budget)
                throw ZipError("The archive unpacks to more than " + std::to_string(limit / (1024 * 1024)) +
                               " MiB; stopped at " + name);
            budget -= static_cast<std::uint64_t>(count);
            out.write(buffer, count);
        }
        // libzip checks the member's CRC at its end and reports a mismatch as a read error.
        if (count < 0) throw ZipError("Archive member " + name + " is damaged: " + zip_file_strerror(member.get()));
        // Closing flushes the last buffered bytes, so a full disk may show only here; the stream
        // must be tested after it and before the rename.
        out.close();
        if (!out) throw ZipError("Cannot write " + temporary.string());
        std::filesystem::rename(temporary, path);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

}  // namespace

ExtractReport extract_zip(const std::filesystem::path& archive_path, const std::filesystem::path& target,
                          const ExtractOptions& options) {
    int error_code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error_code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError("Cannot open archive " + archive_path.string() + ": " + message);
    }
    // A name used both as a file and as a folder ("a", then "a/b") makes the file system refuse
    // a step; that is reported like any other member that cannot be unpacked.
    try {
        std::filesystem::create_directories(target);
    } catch (const std::filesystem::filesystem_error& error) {
        throw ZipError("Cannot create " + target.string() + ": " + error.what());
    }

    ExtractReport report;
    std::uint64_t budget = options.max_total_bytes;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        const char* raw_name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        std::string name = raw_name ? raw_name : "";
        // Filters see the stored name, so an exclusion has to include the member prefix to match
        // below it.
        if (excluded(name, options)) continue;
        std::string relative = name;
        if (!options.member_prefix.empty()) {
            if (!name.starts_with(options.member_prefix)) continue;
            relative = name.substr(options.member_prefix.size());
            if (relative.empty()) continue;
        }
        // Must follow the prefix removal: with the prefix "overrides/", the name
        // "overrides//etc/x" becomes "/etc/x", which is refused as absolute.
        if (auto reason = unsafe_reason(relative)) {
            report.skipped.push_back({name, *reason});
            continue;
        }
        unsigned mode = unix_mode(archive.get(), index);
        if ((mode & UNIX_TYPE_MASK) == UNIX_LINK) {
            report.skipped.push_back({name, "symbolic link"});
            continue;
        }
        // Has a value here, because confined_path refuses just what unsafe_reason has already
        // ruled out.
        auto path = *confined_path(target, relative);
        // A name such as "." has no trailing slash but joins to the target itself, so it is
        // treated as a folder.
        bool directory = relative.back() == '/' || path == target;
        std::error_code unresolved;
        // Has to run before any folder is created, since create_directories would follow a link
        // already present in the target.
        if (!resolves_inside(target, path, unresolved)) {
            // A member that cannot be placed at all (a name too long for the file system) is a
            // pack that cannot be installed whole, not a hostile member to pass over.
            if (unresolved) throw ZipError("Cannot unpack archive member " + name + ": " + unresolved.message());
            report.skipped.push_back({name, "leads outside the folder through a link"});
            continue;
        }
        try {
            std::filesystem::create_directories(directory ? path : path.parent_path());
            // Folders are created but not listed in `written`.
            if (directory) continue;
            write_member(archive.get(), index, name, path, budget, options.max_total_bytes);
            // The owner's bit alone decides: a stored mode of 0744 makes the file executable for
            // group and others too. The other permission bits stay as the file was created.
            if (mode & UNIX_OWNER_EXEC)
                std::filesystem::permissions(path,
                                             std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec,
                                             std::filesystem::perm_options::add);
        } catch (const std::filesystem::filesystem_error& error) {
            // A ZipError from write_member is not a filesystem_error, so it passes this handler
            // with its own message.
            throw ZipError("Cannot unpack archive member " + name + ": " + error.what());
        }
        report.written.push_back(path);
    }
    return report;
}

}  // namespace quelt::fs
