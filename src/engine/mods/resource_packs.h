#pragma once
// The packs of one version: its resource packs and its shader packs lie the same way, packed
// ones ("x.zip", "x.zip.disabled") and folder packs, which are disabled by an empty marker file
// "<folder>.disabled" beside them. One set of functions serves both folders.
// Usage: `auto packs = scan_packs(folders.shaderpacks); toggle_pack(folders.shaderpacks, packs[0]);`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelt {

struct ContentPack {
    std::string filename;          // without ".disabled"
    std::filesystem::path path;    // the file or folder as it lies
    std::uintmax_t size = 0;       // a folder's is the sum of every file in it
    bool folder = false;
    bool enabled = true;
};

// Sorted by file name in lower case. No folder: no packs.
std::vector<ContentPack> scan_packs(const std::filesystem::path& dir);

// Throws with a message for the user; nothing changes on failure.
void toggle_pack(const std::filesystem::path& dir, const ContentPack& pack);
// A folder pack goes with all its files and its marker.
void delete_pack(const std::filesystem::path& dir, const ContentPack& pack);
// What a file browser should show: the folder pack itself, else the packs folder.
std::filesystem::path pack_folder_to_open(const std::filesystem::path& dir, const ContentPack& pack);

}  // namespace quelt
