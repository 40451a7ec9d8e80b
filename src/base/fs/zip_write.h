#pragma once
// The launcher's one way to write a zip archive (pack exports): members are gathered first, then
// the archive is written to a temporary file beside the target and renamed over it, so a failed
// write never leaves half an archive under the target's name.
// Usage: `ZipWriter zip; zip.add_text("index.json", text); zip.add_file("a/b.txt", path); zip.write(out);`
#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/zip_extract.h"

namespace quelt::fs {

class ZipWriter {
public:
    // Names are stored as given ("/" separators); a later member of the same name replaces an earlier one.
    void add_text(const std::string& name, std::string data);
    // The file is read when the archive is written.
    void add_file(const std::string& name, const std::filesystem::path& source);
    size_t size() const { return members_.size(); }

    // Throws ZipError when the archive cannot be written (a source gone, a full disk); the
    // target is then as it was.
    void write(const std::filesystem::path& target) const;

private:
    struct Member {
        std::string name;
        std::string data;
        std::filesystem::path source;  // empty: `data` is the content
    };
    std::vector<Member> members_;
};

}  // namespace quelt::fs
