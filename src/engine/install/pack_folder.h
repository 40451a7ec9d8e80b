#pragma once
// What pack installs share about a version's folder: the cache of its files' digests, and the
// guard that takes away what a failed install added, so a later install under the same name
// starts clean instead of inheriting half a pack.
//
// Usage:
//   PackFolderGuard guard(install_dir / record.version_id);  // before the folder is made
//   ... install ...
//   guard.keep();  // once the install succeeded
#include <filesystem>
#include <set>

#include "base/fs/digest_cache.h"

namespace quelt {

// The digests of pack files below `minecraft_dir`, kept in its "file_digests.json".
fs::DigestCache& pack_digests(const std::filesystem::path& minecraft_dir);

class PackFolderGuard {
public:
    // Notes whether `folder` exists and, when it does, what lies in it now.
    explicit PackFolderGuard(std::filesystem::path folder);
    // Unless keep() was called: removes the folder when this install made it, else every file
    // and emptied folder that appeared in it since. Never throws.
    ~PackFolderGuard();
    PackFolderGuard(const PackFolderGuard&) = delete;
    PackFolderGuard& operator=(const PackFolderGuard&) = delete;

    void keep() { kept_ = true; }

private:
    std::filesystem::path folder_;
    bool existed_ = false;
    bool kept_ = false;
    std::set<std::filesystem::path> before_;
};

}  // namespace quelt
