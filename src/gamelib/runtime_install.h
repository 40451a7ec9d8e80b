#pragma once
// Java runtimes as the official runtime list publishes them: installing one under runtime/ of a
// game directory (files, folders, links, executable bits), finding its java, and listing what
// is installed. Each runtime lives in runtime/<name>/<platform key>/<name>.
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "base/http/download_batch.h"
#include "base/text/json_text.h"
#include "gamelib/game_tree.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// The entry of runtime `name` for the platform in the published runtime list (its first build).
// Throws GameLibError when the list has none.
json runtime_list_entry(const json& list, const std::string& name, const Platform& platform);

// What a runtime manifest asks for below `home`: folders to create, files to fetch (with the
// executable bit for some), and links with their relative targets. Every path stays inside
// `home`; throws GameLibError for a manifest with no file list or a path or link leaving it.
struct RuntimePlan {
    std::vector<std::filesystem::path> directories;
    std::vector<http::DownloadItem> items;
    std::vector<std::filesystem::path> executables;
    std::vector<std::pair<std::filesystem::path, std::string>> links;
};
RuntimePlan plan_runtime_files(const std::string& name, const json& manifest, const std::filesystem::path& home);

// A runtime's install in two halves, so that its files can join a larger download: prepare reads
// the published list and the manifest, drops the record that marks the runtime complete and makes
// its folders; finish, once the files are in, sets executable bits, makes the links and writes
// the record. Both throw GameLibError.
struct RuntimeJob {
    std::string name;
    std::filesystem::path home;
    std::filesystem::path marker;
    std::string version_name;
    RuntimePlan plan;
};
RuntimeJob prepare_runtime(const std::string& name, const GameTree& tree, const Platform& platform);
void finish_runtime(const RuntimeJob& job);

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
