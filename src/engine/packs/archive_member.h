#pragma once
// Reads single members of a zip archive into memory (a pack's manifest or index) without
// unpacking anything. Sizes are capped so a hostile archive cannot exhaust memory.
// Usage: `auto names = archive_member_names(zip); auto text = read_archive_member(zip, names[0]);`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelt::packs {

constexpr std::uint64_t MAX_MEMBER_BYTES = 64ull * 1024 * 1024;

// Member names in archive order, as stored. Throws fs::ZipError when the archive cannot be read.
std::vector<std::string> archive_member_names(const std::filesystem::path& archive);

// The whole content of the member named exactly `name`. Throws fs::ZipError when the archive
// cannot be read, the member is missing or damaged, or it is larger than `max_bytes`.
std::string read_archive_member(const std::filesystem::path& archive, const std::string& name,
                                std::uint64_t max_bytes = MAX_MEMBER_BYTES);

}  // namespace quelt::packs
