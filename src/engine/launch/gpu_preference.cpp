/*
 * Picks the Java program a launch will use and hands its absolute path to write_gpu_preference,
 * unless the options ask for another GPU mode.
 */
#include "engine/launch/gpu_preference.h"
#include "base/text/text.h"

#include <filesystem>

namespace quelt {

void apply_gpu_preference(const json& options, const std::vector<std::string>& command) {
#ifdef _WIN32
    const std::string mode =
        ascii_lower(options.value("gpuMode", json(nullptr)).is_string() ? options["gpuMode"].get<std::string>() : "");
    // A `gpuMode` that is missing or not a string reads as empty and counts like "dgpu"; case does
    // not matter, so "DGPU" passes too.
    if (!mode.empty() && mode != "dgpu") return;
    std::string java = options.value("executablePath", json(nullptr)).is_string()
                           ? options["executablePath"].get<std::string>()
                           : std::string();
    if (java.empty() && !command.empty()) java = command.front();
    std::error_code ec;
    if (java.empty() || !std::filesystem::is_regular_file(java, ec)) return;
    write_gpu_preference(std::filesystem::absolute(java, ec).string());
#else
    (void)options;
    (void)command;
#endif
}

}  // namespace quelt
