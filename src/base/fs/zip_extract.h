#pragma once
// The launcher's one way to unpack a zip archive (natives, modpacks, imports). Every member is
// kept inside the target folder; unsafe members are skipped and reported, never written, and a
// member that cannot be placed at all fails the whole extraction.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelt::fs {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ExtractOptions {
    // Members whose name starts with one of these are left out ("META-INF/").
    std::vector<std::string> exclude_prefixes;
    // When set, only members it accepts are unpacked (it sees the member name as stored).
    std::function<bool(const std::string& member)> accept;
    // When set ("overrides/"), only members under it are unpacked, each with the prefix removed;
    // the prefix's own folder entry is passed over. Reports still name members as stored.
    std::string member_prefix;
    // The most bytes the whole extraction may write. An archive of a few kilobytes can claim
    // gigabytes (a "zip bomb"); the real packs the launcher unpacks stay far below this.
    std::uint64_t max_total_bytes = 4ull * 1024 * 1024 * 1024;
};

struct SkippedMember {
    std::string name;
    std::string reason;
};

struct ExtractReport {
    std::vector<std::filesystem::path> written;  // files, in archive order
    std::vector<SkippedMember> skipped;          // unsafe members, with why
};

// Unpacks `archive` into `target` (created if missing). Each file is written to a temporary
// sibling and renamed into place. Throws ZipError when the archive cannot be read, a member is
// damaged, a member cannot be placed or written (a name too long for the file system, a name used
// both as a file and as a folder, a full disk)
// or the files would pass `max_total_bytes`; files written before that stay, and no partial file
// is left.
ExtractReport extract_zip(const std::filesystem::path& archive, const std::filesystem::path& target,
                          const ExtractOptions& options = {});

}  // namespace quelt::fs
