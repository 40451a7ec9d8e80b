#pragma once
// Project pictures for the mirror's Modrinth answers: a small but genuine PNG per project, its
// colours and shape taken from the project's id, so lists show pictures that differ.
#include <string>

namespace quelt::mirror {

// A `side` x `side` RGB PNG (stored, not compressed) drawn from `seed`.
std::string icon_png(const std::string& seed, int side = 64);

}  // namespace quelt::mirror
