#pragma once
// How a version's JVM arguments look in its settings form: the memory limits as whole gigabytes
// and the rest one per line, and the way back from the form to the argument list. Also the
// ready-made argument presets the form offers.
#include <optional>
#include <string>
#include <vector>

namespace quelt {

// An argument "-Xmx<n>[mMgG]" or "-Xms<n>[mMgG]"; no unit counts as gigabytes, megabytes are
// rounded up to whole gigabytes (at least 1).
struct MemoryArg {
    bool is_max = false;
    long long gigabytes = 0;
};
std::optional<MemoryArg> parse_memory_arg(const std::string& argument);

struct JvmArgsForm {
    std::string min_gb;  // "" when the arguments set none
    std::string max_gb;
    std::vector<std::string> custom;  // every argument that is not a memory limit, in order
};
// The last matching memory argument of each kind wins. Arguments that start with "-Xmx" or
// "-Xms" but do not match (such as "-Xmx2.5G") are left out of both.
JvmArgsForm split_jvm_args(const std::vector<std::string>& arguments);

// The list to store: "-Xmx<digits>G", "-Xms<digits>G" (digits of each field, when any), then
// each trimmed custom line; empty lines and repeats are dropped.
std::vector<std::string> compose_jvm_args(const std::string& max_text, const std::string& min_text,
                                          const std::string& custom_text);

struct JvmPreset {
    std::string key;
    std::string label_key;
    std::optional<std::vector<std::string>> arguments;  // none: leave the arguments as they are
};
const std::vector<JvmPreset>& recommended_presets();

// The custom-arguments text after choosing `preset_key`: unchanged for "keep", an unknown key
// or none; otherwise the preset's arguments one per line.
std::string apply_preset(const std::string& preset_key, const std::string& current_text);

}  // namespace quelt
