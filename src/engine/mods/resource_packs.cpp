/*
 * Lists, toggles and deletes the packs in one folder, with the disk as the only record of what is
 * enabled. A packed file carries its state in its name, a folder in a marker file beside it, and
 * scan_packs turns both into ContentPack values. toggle_pack and delete_pack act on the path and
 * flags of such a value without scanning again, so it should come from a recent scan of the same
 * folder.
 */
#include "engine/mods/resource_packs.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "engine/mods/mod_files.h"
#include "engine/mods/mod_list.h"
#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

std::uintmax_t folder_size(const stdfs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    // Links are not followed, so a link to a big folder elsewhere does not count.
    for (auto it = stdfs::recursive_directory_iterator(folder, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code item_ec;
        if (it->is_regular_file(item_ec)) total += it->file_size(item_ec);
    }
    return total;
}

stdfs::path marker_of(const stdfs::path& dir, const std::string& folder_name) {
    return dir / (folder_name + DISABLED_SUFFIX);
}

}  // namespace

std::vector<ContentPack> scan_packs(const stdfs::path& dir) {
    std::vector<ContentPack> packed;
    std::vector<ContentPack> disabled;
    std::vector<ContentPack> folders;
    std::error_code ec;
    if (!stdfs::is_directory(dir, ec)) return {};
    for (const auto& item : stdfs::directory_iterator(dir, ec)) {
        std::error_code item_ec;
        const std::string name = item.path().filename().string();
        if (item.is_directory(item_ec)) {
            // Folders whose names start with a dot are not listed as packs.
            if (name.empty() || name[0] == '.') continue;
            folders.push_back({name, item.path(), folder_size(item.path()), true,
                               !stdfs::exists(marker_of(dir, name), item_ec)});
        } else if (item.is_regular_file(item_ec)) {
            const bool enabled = has_file_suffix(name, ".zip");
            if (!enabled && !has_file_suffix(name, std::string(".zip") + DISABLED_SUFFIX)) continue;
            // The listed name drops the suffix: "a.zip.disabled" has 14 characters, less 9 leaves
            // "a.zip". The path keeps the real name.
            const std::string listed = enabled ? name : name.substr(0, name.size() - std::string(DISABLED_SUFFIX).size());
            (enabled ? packed : disabled).push_back({listed, item.path(), item.file_size(item_ec), false, enabled});
        }
    }
    std::set<std::string> names;
    // Has to be filled before packed is moved from. When "a.zip" and "a.zip.disabled" both exist,
    // only the enabled one is listed.
    for (const auto& pack : packed) names.insert(pack.filename);
    std::vector<ContentPack> all = std::move(packed);
    for (auto& pack : disabled)
        if (!names.count(pack.filename)) all.push_back(std::move(pack));
    for (auto& pack : folders) all.push_back(std::move(pack));
    // Stable, so names that differ just in case keep the order they were joined in: enabled files,
    // disabled files, folders.
    std::stable_sort(all.begin(), all.end(), [](const ContentPack& a, const ContentPack& b) {
        return ascii_lower(a.filename) < ascii_lower(b.filename);
    });
    return all;
}

void toggle_pack(const stdfs::path& dir, const ContentPack& pack) {
    if (!pack.folder) {
        toggle_disabled_name(pack.path, pack.enabled);
        return;
    }
    const auto marker = marker_of(dir, pack.filename);
    if (pack.enabled) {
        std::error_code ec;
        if (stdfs::exists(stdfs::symlink_status(marker, ec)))
            throw std::runtime_error("A file named " + marker.filename().string() + " already exists");
        // The "x" makes fopen fail if the file has appeared since the check above, so an existing
        // file is never emptied.
        if (FILE* file = std::fopen(marker.string().c_str(), "wx")) {
            std::fclose(file);
        } else {
            throw std::runtime_error("Cannot create " + marker.string());
        }
    } else {
        // A marker that is already gone is no error, since the pack is then enabled as asked;
        // other failures throw.
        stdfs::remove(marker);
    }
}

void delete_pack(const stdfs::path& dir, const ContentPack& pack) {
    if (pack.folder) {
        // The folder goes first: if this throws, the marker is still there and what remains of the
        // pack stays disabled. A marker that cannot be removed afterwards is ignored.
        stdfs::remove_all(pack.path);
        std::error_code ec;
        stdfs::remove(marker_of(dir, pack.filename), ec);
    } else if (!stdfs::remove(pack.path)) {
        throw std::runtime_error(pack.path.filename().string() + " is no longer there");
    }
}

stdfs::path pack_folder_to_open(const stdfs::path& dir, const ContentPack& pack) {
    return pack.folder ? pack.path : dir;
}

}  // namespace quelt
