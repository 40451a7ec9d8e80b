#pragma once
// The launcher's name and version as it gives them to services and to the game.
namespace quelt {

constexpr const char* LAUNCHER_VERSION = "3.1.5";
constexpr const char* LAUNCHER_NAME = "QueltLauncher";

}  // namespace quelt
