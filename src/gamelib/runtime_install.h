#pragma once
// Java runtimes as the official runtime list publishes them: installing one under runtime/ of a
// game directory (files, folders, links, executable bits), finding its java, and listing what
// is installed. Each runtime lives in runtime/<name>/<platform key>/<name>.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// Throws GameLibError when the platform has no such runtime or a file fails its checks.
void install_runtime(const std::string& name, const GameTree& tree, const Platform& platform,
                     const InstallCallbacks& callbacks = {});

// The runtime's java (java.exe on Windows) when it is installed.
std::optional<std::filesystem::path> runtime_executable(const std::string& name, const GameTree& tree,
                                                        const Platform& platform);

// Names of the runtimes installed for this platform, sorted.
std::vector<std::string> installed_runtimes(const GameTree& tree, const Platform& platform);

// {"name", "version", "platform", "javaPath"} of an installed runtime; no value when absent.
std::optional<json> runtime_info(const std::string& name, const GameTree& tree, const Platform& platform);

}  // namespace quelt::gamelib
