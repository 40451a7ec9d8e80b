#pragma once
// The resource packs of one version: packed ones ("x.zip", "x.zip.disabled") and folder packs,
// which are disabled by an empty marker file "<folder>.disabled" beside them.
// Usage: `auto packs = scan_resource_packs(folders.resourcepacks); toggle_resource_pack(dir, packs[0]);`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelt {

struct ResourcePackEntry {
    std::string filename;          // without ".disabled"
    std::filesystem::path path;    // the file or folder as it lies
    std::uintmax_t size = 0;       // a folder's is the sum of every file in it
    bool folder = false;
    bool enabled = true;
};

// Sorted by file name in lower case. No folder: no packs.
std::vector<ResourcePackEntry> scan_resource_packs(const std::filesystem::path& dir);

// Throws with a message for the user; nothing changes on failure.
void toggle_resource_pack(const std::filesystem::path& dir, const ResourcePackEntry& pack);
// A folder pack goes with all its files and its marker.
void delete_resource_pack(const std::filesystem::path& dir, const ResourcePackEntry& pack);
// What a file browser should show: the folder pack itself, else the resource packs folder.
std::filesystem::path resource_pack_folder_to_open(const std::filesystem::path& dir, const ResourcePackEntry& pack);

}  // namespace quelt
