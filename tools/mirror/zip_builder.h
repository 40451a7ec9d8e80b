#pragma once
// Builds zip archives (jars, installers) in memory for the mirror's worlds: members in the given
// order, stored as given. Throws std::runtime_error when libzip cannot build the archive.
#include <string>
#include <utility>
#include <vector>

namespace quelt::mirror {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace quelt::mirror
