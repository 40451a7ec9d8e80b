#pragma once
// Reading an instance of the launchers that share the "instance.cfg" + "mmc-pack.json" format:
// which game version and mod loader its components ask for, and which memory and Java arguments
// its settings override. Pure functions over the texts; nothing here touches the disk.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

class InstanceImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InstanceComponents {
    std::string game_version;
    std::optional<std::string> loader;  // registry id: "fabric", "quilt", "forge", "neoforge"
    std::string loader_version;         // exactly as the instance names it
};

// Throws InstanceImportError when the text is not a component list, names no game version, names
// two loaders, or holds a component this launcher cannot install (a jar mod, an unknown loader);
// the message names that component.
InstanceComponents parse_mmc_pack(std::string_view text);

// The settings as key -> value; sections are flattened, quoted values unquoted.
std::map<std::string, std::string> parse_instance_cfg(std::string_view text);

// The JVM arguments the instance sets for itself: memory limits ("-Xms512M", "-Xmx4G") when
// OverrideMemory is true, then its own arguments when OverrideJavaArgs is true. Empty when it
// overrides neither.
std::vector<std::string> instance_jvm_arguments(const std::map<std::string, std::string>& settings);

// Splits an argument line at spaces outside double quotes.
std::vector<std::string> split_arguments(std::string_view line);

// `text` with control characters replaced, for messages about names an archive chose.
std::string printable(std::string_view text);

}  // namespace quelt
