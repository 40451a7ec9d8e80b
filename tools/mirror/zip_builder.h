#pragma once
// Builds zip archives (jars, installers, packs, hostile test archives) for the mirror's worlds and
// the tests: members in the given order, names exactly as given (a name ending in "/" is a
// folder entry), a later member replacing an earlier one of the same name. Throws
// std::runtime_error when libzip cannot build the archive.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quelt::mirror {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// The archive's bytes.
std::string make_zip(const ZipMembers& members);
// The archive written to `path` (parent folders created).
void write_zip(const std::filesystem::path& path, const ZipMembers& members);

}  // namespace quelt::mirror
