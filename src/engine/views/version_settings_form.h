#pragma once
// The rules of a version's settings form: what the form shows of a record and how its values go
// back into the record on save. The page only draws the fields and hands their texts here.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue/version.h"
#include "engine/views/jvm_memory.h"

namespace quelt {

struct ServerForm {
    std::string host = {};
    std::string port = {};  // "" when none is stored
};
// `server` of the options: a mapping's `host` and `port`, or a plain "host[:port]" text.
ServerForm server_form(const json& options);

struct VersionSettingsInput {
    std::string name = {};
    std::optional<std::string> java_path = {};  // none: the option is removed
    std::optional<std::string> loader = {};     // none: the record has no launch version
    std::string min_ram = {};
    std::string max_ram = {};
    std::string custom_args = {};
    std::string server_host = {};
    std::string server_port = {};
    std::string gpu_mode = {};  // "" counts as "dgpu"
};

// The installed launch versions of the game folder, by id (reads the disk).
std::vector<std::string> installed_launch_versions(const std::filesystem::path& minecraft_dir);

// The options of a choice field: `available` in order, with `current` first when it is not among
// them, so a save that leaves the field alone keeps what the record holds.
std::vector<std::string> choice_options(std::vector<std::string> available, const std::optional<std::string>& current);

// Error keys of apply_version_settings.
constexpr const char* INVALID_PORT = "invalid_port";

// Writes the form into `record` (not into the catalogue). A port that is not a whole number from
// 1 to 65535 changes nothing and answers INVALID_PORT; otherwise no value.
std::optional<std::string> apply_version_settings(Version& record, const VersionSettingsInput& input);

}  // namespace quelt
