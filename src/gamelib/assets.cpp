/*
 * Turns a parsed asset index into downloads and, for layouts that need it, into copies under the
 * assets' own names. Objects are stored by hash, so asset_object_items must have been downloaded
 * before copy_assets_by_name can find its sources. asset_layout_of tells the caller which layout
 * the index asks for.
 */
#include "gamelib/assets.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/fs/confined_path.h"
#include "gamelib/errors.h"

namespace quelt::gamelib {

namespace {

bool is_sha1_hex(const std::string& text) {
    // Uppercase digits are refused. A hash that passes is long enough for the two-letter folder
    // prefix and holds nothing that could act as a path separator.
    return text.size() == 40 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

const json& objects_of(const json& index) {
    if (!index.is_object() || !index.contains("objects") || !index["objects"].is_object())
        throw GameLibError("The asset index has no object list");
    // The result refers into `index`, so the index must outlive its use.
    return index["objects"];
}

}  // namespace

std::vector<http::DownloadItem> asset_object_items(const GameTree& tree, const json& index,
                                                   const std::string& resources_base) {
    std::vector<http::DownloadItem> items;
    std::set<std::string> seen;  // many names share one object
    for (const auto& [name, object] : objects_of(index).items()) {
        std::string hash = text_member(object, "hash");
        if (!is_sha1_hex(hash)) throw GameLibError("The asset index names a malformed hash for " + name);
        // Only the first name with a given hash yields a download, so two items never write the
        // same destination.
        if (!seen.insert(hash).second) continue;
        http::DownloadItem item;
        // A hash starting with "ab" is fetched from <base>/ab/<hash>, the same shape as its place
        // on disk.
        item.url = resources_base + "/" + hash.substr(0, 2) + "/" + hash;
        item.destination = tree.asset_object(hash);
        item.expected_sha1 = hash;
        if (auto size = integer_member(object, "size"); size && *size >= 0)
            item.expected_size = static_cast<std::uint64_t>(*size);
        items.push_back(std::move(item));
    }
    return items;
}

AssetLayout asset_layout_of(const json& index) {
    // When both flags are set, map_to_resources wins.
    if (flag_member(index, "map_to_resources")) return AssetLayout::MapToResources;
    if (flag_member(index, "virtual")) return AssetLayout::Virtual;
    return AssetLayout::Objects;
}

void copy_assets_by_name(const GameTree& tree, const json& index, const std::filesystem::path& folder) {
    for (const auto& [name, object] : objects_of(index).items()) {
        auto target = fs::confined_path(folder, name);
        std::string hash = text_member(object, "hash");
        // A malformed hash is skipped here, while asset_object_items throws on it.
        if (!target || !is_sha1_hex(hash)) continue;
        std::error_code error;
        // Only sizes are compared, not contents. A missing size counts as 0, so such an asset is
        // copied again unless its copy is empty.
        auto size = static_cast<std::uintmax_t>(integer_member(object, "size").value_or(0));
        if (std::filesystem::exists(*target, error) && std::filesystem::file_size(*target, error) == size) continue;
        try {
            // Names may contain folders, which must exist before the copy. A copy of the wrong
            // size is overwritten.
            std::filesystem::create_directories(target->parent_path());
            std::filesystem::copy_file(tree.asset_object(hash), *target,
                                       std::filesystem::copy_options::overwrite_existing);
        } catch (const std::filesystem::filesystem_error& error) {
            throw GameLibError("Could not copy asset " + name + ": " + error.what());
        }
    }
}

}  // namespace quelt::gamelib
