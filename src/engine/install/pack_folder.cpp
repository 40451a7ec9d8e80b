#include "engine/install/pack_folder.h"

#include <algorithm>
#include <vector>

#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// Everything below `folder`, links as themselves (never followed).
std::vector<stdfs::path> entries_below(const stdfs::path& folder) {
    std::vector<stdfs::path> found;
    std::error_code ec;
    stdfs::recursive_directory_iterator it(folder, stdfs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) found.push_back(it->path());
    return found;
}

}  // namespace

fs::DigestCache& pack_digests(const stdfs::path& minecraft_dir) {
    return fs::DigestCache::at(minecraft_dir / "file_digests.json");
}

PackFolderGuard::PackFolderGuard(stdfs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    existed_ = stdfs::exists(stdfs::symlink_status(folder_, ec));
    if (!existed_) return;
    for (auto& path : entries_below(folder_)) before_.insert(std::move(path));
}

PackFolderGuard::~PackFolderGuard() {
    if (kept_) return;
    std::error_code ec;
    if (!existed_) {
        stdfs::remove_all(folder_, ec);
        if (ec) Logger::warning("Could not remove " + folder_.string() + " after the failed install: " + ec.message());
        else Logger::info("Removed " + folder_.string() + " after the failed install");
        return;
    }
    // The folder was there before (an earlier version of that name, the player's files): only
    // what this install added goes, deepest first so emptied folders can follow.
    auto added = entries_below(folder_);
    std::sort(added.begin(), added.end(), std::greater<>());
    for (const auto& path : added) {
        if (before_.count(path)) continue;
        const bool folder = stdfs::is_directory(stdfs::symlink_status(path, ec));
        if (folder && !stdfs::is_empty(path, ec)) continue;
        stdfs::remove(path, ec);
        if (ec) Logger::warning("Could not remove " + path.string() + " after the failed install: " + ec.message());
    }
    Logger::info("Removed what the failed install added to " + folder_.string());
}

}  // namespace quelt
