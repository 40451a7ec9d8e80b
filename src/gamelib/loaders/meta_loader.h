#pragma once
// Fabric and Quilt: loaders published by a metadata service that answers the game versions, the
// loader versions per game version and a ready launch profile. Build one with make_fabric_loader()
// or make_quilt_loader(); the profile is installed as a version that inherits from the game version.
#include <memory>

#include "gamelib/mod_loader.h"

namespace quelt::gamelib {

std::unique_ptr<ModLoader> make_fabric_loader();
std::unique_ptr<ModLoader> make_quilt_loader();

}  // namespace quelt::gamelib
