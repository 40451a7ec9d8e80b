// Fuzzes reading a version JSON that inherits from a parent, folding the two together, and
// building the launch command from the result.
// Input: the child version JSON, optionally followed by a NUL byte and the parent's JSON.
// The child is installed as versions/fuzz-child; the parent under the id the child's
// "inheritsFrom" names (when usable as a folder name). Only GameLibError may come out.
#include <cstring>

#include "base/endpoints.h"
#include "fuzz_support.h"
#include "gamelib/errors.h"
#include "gamelib/game_tree.h"
#include "gamelib/launch_arguments.h"
#include "gamelib/libraries.h"
#include "gamelib/version_json.h"

using namespace quelt;
using namespace quelt::gamelib;

namespace {

constexpr const char* CHILD_ID = "fuzz-child";

std::string parent_id_of(std::string_view child_text) {
    auto child = parse_json_object(child_text);
    if (!child) return {};
    auto inherits = child->find("inheritsFrom");
    if (inherits == child->end() || !inherits->is_string()) return {};
    std::string id = inherits->get<std::string>();
    return is_safe_version_id(id) && id != CHILD_ID ? id : std::string();
}

json options_for(size_t variant) {
    if (variant == 0) return json::object();
    return {
        {"username", "Fuzzer"},
        {"uuid", "0123456789abcdef0123456789abcdef"},
        {"token", "token"},
        {"demo", true},
        {"customResolution", true},
        {"resolutionWidth", 1280},
        {"resolutionHeight", "720"},
        {"quickPlayPath", "quickplay.json"},
        {"quickPlayMultiplayer", "example.org:25565"},
        {"server", "example.org"},
        {"port", 25566},
        {"jvmArguments", variant == 1 ? json("-Xmx1G  -Dfuzz=${classpath}") : json::array({"-Xmx3G", ""})},
        {"gameDirectory", "/games/fuzz"}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::as_text(data, size);
    std::string_view child_text = input, parent_text;
    bool has_parent = false;
    if (auto nul = input.find('\0'); nul != std::string_view::npos) {
        child_text = input.substr(0, nul);
        parent_text = input.substr(nul + 1);
        has_parent = true;
    }

    const auto root = fuzz::scratch_dir() / "game";
    GameTree tree(root);
    std::error_code ignored;
    std::filesystem::remove_all(tree.versions(), ignored);
    fuzz::write_bytes(tree.version_json(CHILD_ID), child_text);
    if (std::string parent = parent_id_of(child_text); has_parent && !parent.empty())
        fuzz::write_bytes(tree.version_json(parent), parent_text);

    ResolvedVersion resolved;
    try {
        resolved = resolve_version(tree, CHILD_ID);
    } catch (const GameLibError&) {
        return 0;
    }
    if (!resolved.merged.is_object()) fuzz::fail("the merged version is not an object");
    if (resolved.chain.empty() || resolved.chain.front() != CHILD_ID)
        fuzz::fail("the chain does not start at the child");

    // The installer's view of the same document (the paths are confined when files are written).
    for (const auto& platform : fuzz::platforms())
        select_libraries(resolved.merged.value("libraries", json::array()), platform,
                         endpoints().mojang_libraries);

    for (size_t variant = 0; variant < 3; ++variant) {
        LaunchInput launch;
        launch.version = resolved.merged;
        launch.launch_id = CHILD_ID;
        launch.options = options_for(variant);
        launch.platform = fuzz::platforms()[variant];
        launch.minecraft_dir = root;
        launch.java_executable = "java";
        launch.asset_layout = static_cast<AssetLayout>(variant);
        auto command = build_launch_command(launch);
        if (command.empty()) fuzz::fail("empty launch command");
    }
    return 0;
}
