#pragma once
// What the install dialog offers next to a kind: the game versions of the plain game (snapshots
// on request) and the published loader versions of a mod loader for one game version. Loader lists
// are asked for again and again while the player flips between choices, so each answer is kept
// for the rest of the session; failures are not kept. Safe to call from any thread.
#include <string>
#include <vector>

#include "gamelib/mod_loader.h"

namespace quelt {

// Releases in the manifest's order, newest first; with `snapshots`, the snapshots among them too.
std::vector<std::string> offered_game_versions(bool snapshots);
// Newest first, as the loader publishes them. Throws what the game library throws.
std::vector<gamelib::LoaderVersion> published_loader_versions(const std::string& loader_id,
                                                              const std::string& game_version);
// Forgets the kept lists (a new run, or a test that changes the served lists).
void forget_published_loader_versions();

}  // namespace quelt
