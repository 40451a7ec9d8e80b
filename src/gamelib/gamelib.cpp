/*
 * Offers the game library as plain functions that take the game directory as text. Most calls
 * build a GameTree, add the current platform and hand over to the installing, runtime or version
 * code, so no state is shared between them except the files on disk. The larger functions combine
 * those parts: get_minecraft_command resolves a version, picks a Java and prepares assets before
 * building the command, and get_all_java merges the system's Javas with the installed runtimes.
 */
#include "gamelib/gamelib.h"

#include <algorithm>

#include "base/errors/retry.h"
#include "base/fs/atomic_file.h"
#include "base/http/http_client.h"
#include "gamelib/assets.h"
#include "gamelib/errors.h"
#include "gamelib/game_tree.h"
#include "gamelib/java_discovery.h"
#include "gamelib/launch_arguments.h"
#include "gamelib/runtime_install.h"
#include "gamelib/version_install.h"
#include "gamelib/version_json.h"
#include "gamelib/version_manifest.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

json get_version_list() { return fetch_version_list(); }

json get_installed_versions(const std::string& minecraft_dir) {
    GameTree tree(minecraft_dir);
    std::vector<std::string> ids;
    std::error_code error;
    // The error code form makes a missing versions folder give an empty list instead of throwing.
    for (stdfs::directory_iterator it(tree.versions(), error), end; !error && it != end; it.increment(error))
        if (it->is_directory()) ids.push_back(it->path().filename().string());
    // Directory order is unspecified, so the folder names are sorted to keep the result steady
    // between calls.
    std::sort(ids.begin(), ids.end());
    json result = json::array();
    for (const auto& id : ids) {
        auto text = fs::read_file(tree.version_json(id));
        auto document = text ? parse_json_object(*text) : std::nullopt;
        if (!document) continue;  // a folder without a readable JSON is not an installed version
        // The id written in the JSON is preferred; the folder name is used only when the JSON has
        // none.
        result.push_back({{"id", document->value("id", id)},
                          {"type", document->value("type", std::string())},
                          {"releaseTime", document->value("releaseTime", std::string())}});
    }
    return result;
}

void install_minecraft_version(const std::string& id, const std::string& minecraft_dir,
                               const InstallCallbacks& callbacks) {
    install_version(id, GameTree(minecraft_dir), current_platform(), callbacks);
}

// Answers the Java runtime a version asks for, from the installed JSON when there is one and
// otherwise from the published one. No value means the version names no runtime component.
std::optional<json> get_version_runtime_info(const std::string& version, const std::string& minecraft_dir) {
    GameTree tree(minecraft_dir);
    json document;
    // The id is checked before it becomes part of a path. One that fails the check is never looked
    // up on disk, only in the published list.
    if (is_safe_version_id(version) && stdfs::exists(tree.version_json(version))) {
        document = resolve_version(tree, version).merged;
    } else {
        // Not installed: read the published JSON without keeping it.
        json list = fetch_version_list();
        auto entry = std::find_if(list.begin(), list.end(), [&](const json& e) { return e.value("id", "") == version; });
        if (entry == list.end()) throw GameLibError("Version " + version + " was not found in the version list", ErrorKind::refused);
        try {
            const std::string url = entry->value("url", std::string());
            // Only the version's own JSON is fetched under this retry. An HTTP failure that
            // remains is rethrown as GameLibError with its kind kept, so callers can still tell a
            // transient failure from a refusal.
            document = with_retry(METADATA_RETRY, [&] { return http::get(url).json_body(); });
        } catch (const http::HttpError& error) {
            throw GameLibError("Could not fetch the JSON of version " + version + ": " + error.what(), error.kind());
        }
    }
    const json& java = member_or_null(document, "javaVersion");
    if (!java.is_object() || !java.contains("component")) return std::nullopt;
    // A missing majorVersion is reported as 0, so the member is always there.
    return json{{"name", java["component"]},
                {"majorVersion", integer_member(java, "majorVersion").value_or(0)}};
}

// No value means that no executable was found for the runtime on this platform.
std::optional<std::string> get_executable_path(const std::string& runtime, const std::string& minecraft_dir) {
    auto path = runtime_executable(runtime, GameTree(minecraft_dir), current_platform());
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

void install_jvm_runtime(const std::string& runtime, const std::string& minecraft_dir,
                         const InstallCallbacks& callbacks) {
    install_runtime(runtime, GameTree(minecraft_dir), current_platform(), callbacks);
}

std::vector<std::string> get_installed_jvm_runtimes(const std::string& minecraft_dir) {
    return installed_runtimes(GameTree(minecraft_dir), current_platform());
}

std::optional<json> get_jvm_runtime_information(const std::string& runtime, const std::string& minecraft_dir) {
    return runtime_info(runtime, GameTree(minecraft_dir), current_platform());
}

// Gathers everything the command line depends on into one LaunchInput and builds the command from
// it. Besides reading, this can write: an index with the map_to_resources layout has its assets
// copied into the game directory first, and a failed copy fails the call.
std::vector<std::string> get_minecraft_command(const std::string& id, const std::string& minecraft_dir,
                                               const json& options) {
    GameTree tree(minecraft_dir);
    Platform platform = current_platform();
    LaunchInput input;
    input.version = resolve_version(tree, id).merged;
    input.launch_id = id;
    // Options that are not an object count as none, so the member lookups below have an object to
    // work on.
    input.options = options.is_object() ? options : json::object();
    input.platform = platform;
    input.minecraft_dir = tree.root();

    // The bare command name is the last resort. The runtime the version names comes first, then
    // the first Java home found on the system; a named runtime that is not installed also falls
    // through to the system's Java.
    input.java_executable = "java";
    std::string component = text_member(member_or_null(input.version, "javaVersion"), "component");
    if (auto runtime = component.empty() ? std::nullopt : runtime_executable(component, tree, platform)) {
        input.java_executable = runtime->string();
    } else if (auto homes = find_java_homes(); !homes.empty()) {
        input.java_executable = java_executable_in(homes.front(), platform).string();
    }

    std::string index_id = text_member(input.version, "assets");
    // The id becomes a file name, so it is checked first. When it is missing or unsuitable, or the
    // index cannot be read, asset_layout keeps its default and nothing is copied.
    if (is_safe_version_id(index_id)) {
        if (auto text = fs::read_file(tree.asset_index(index_id)); text) {
            if (auto index = parse_json_object(*text)) {
                input.asset_layout = asset_layout_of(*index);
                // Very old versions read their sounds from resources/ of the game directory.
                if (input.asset_layout == AssetLayout::MapToResources) {
                    // The sounds go below the gameDirectory option when that is a text, and below
                    // the tree's root otherwise. A gameDirectory of another type is ignored here.
                    std::string game_dir = input.options.value("gameDirectory", json()).is_string()
                                               ? input.options["gameDirectory"].get<std::string>()
                                               : tree.root().string();
                    copy_assets_by_name(tree, *index, stdfs::path(game_dir) / "resources");
                }
            }
        }
    }
    return build_launch_command(input);
}

std::vector<std::string> find_system_java_versions() {
    std::vector<std::string> homes;
    for (const auto& home : find_java_homes()) homes.push_back(home.string());
    return homes;
}

// Lists Javas as pairs of display name and executable path, the system's first and the installed
// runtimes after them.
std::vector<std::pair<std::string, std::string>> get_all_java(const std::string& minecraft_dir) {
    Platform platform = current_platform();
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& home : find_system_java_versions()) {
        auto java = java_executable_in(home, platform);
        // A home without a java file is left out. The display name is the home's last folder:
        // "/usr/lib/jvm/java-17" shows as "java-17".
        if (stdfs::is_regular_file(java)) result.emplace_back(stdfs::path(home).filename().string(), java.string());
    }
    GameTree tree(minecraft_dir);
    for (const auto& name : get_installed_jvm_runtimes(minecraft_dir)) {
        std::optional<stdfs::path> java = runtime_executable(name, tree, platform);
        if (!java) {
            // Unusual layouts: the first folder below the runtime that holds a java.
            std::error_code error;
            // The search stops at the first match. A folder that cannot be read ends it without
            // throwing, which leaves `java` empty, and the runtime is then skipped.
            for (stdfs::recursive_directory_iterator it(tree.runtime() / name, error), end; !error && it != end;
                 it.increment(error)) {
                auto file = it->path().filename().string();
                if (file == "java" || file == "java.exe" || file == "MinecraftJava.exe") {
                    java = it->path();
                    break;
                }
            }
        }
        if (!java) continue;
        auto info = runtime_info(name, tree, platform);
        std::string display = info ? info->value("name", name) : name;
        // A runtime without information, or whose information gives an empty name, is shown under
        // its own runtime name, so the entry is not blank.
        result.emplace_back(display.empty() ? name : display, java->string());
    }
    return result;
}

}  // namespace quelt::gamelib
