// Fuzzes the asset index: the object list turned into downloads, the layout flags, and (for
// small indexes) the copies by name that old layouts ask for, which must stay in their folder.
// Input: the index JSON as read from assets/indexes. Only GameLibError may come out.
#include <set>

#include "fuzz_support.h"
#include "gamelib/assets.h"
#include "gamelib/errors.h"

using namespace quelt;
using namespace quelt::gamelib;

namespace {

constexpr size_t MAX_COPIED_OBJECTS = 32;

// Walks the game tree and fails on any entry that is neither an object nor below `folder` (nor on
// the way to one of them).
void check_nothing_outside(const GameTree& tree, const std::filesystem::path& folder) {
    const auto objects = tree.assets() / "objects";
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(tree.root(), error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        bool expected = false;
        for (const auto& allowed : {objects, folder})
            expected =
                expected || fuzz::lexically_inside(allowed, path) || fuzz::lexically_inside(path, allowed);
        if (!expected) fuzz::fail("a copy landed outside its folder: " + path.string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto index = parse_json_object(fuzz::as_text(data, size));
    if (!index) return 0;  // the installer refuses it with a GameLibError of its own

    const auto root = fuzz::scratch_dir() / "game";
    GameTree tree(root);
    std::vector<http::DownloadItem> items;
    AssetLayout layout;
    try {
        items = asset_object_items(tree, *index, "https://resources.example/objects");
        layout = asset_layout_of(*index);
    } catch (const GameLibError&) {
        return 0;
    }
    std::set<std::string> hashes;
    for (const auto& item : items) {
        if (!fuzz::lexically_inside(tree.assets() / "objects", item.destination))
            fuzz::fail("object outside assets/objects: " + item.destination.string());
        if (item.expected_sha1) hashes.insert(*item.expected_sha1);
    }

    if (layout == AssetLayout::Objects || hashes.size() > MAX_COPIED_OBJECTS) return 0;
    // As after the download: every object is on disk, then the copies by name are made.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    for (const auto& hash : hashes) fuzz::write_bytes(tree.asset_object(hash), hash);
    const auto folder = tree.virtual_assets("fuzz");
    try {
        copy_assets_by_name(tree, *index, folder);
    } catch (const GameLibError&) {
        return 0;
    }
    check_nothing_outside(tree, folder);
    return 0;
}
