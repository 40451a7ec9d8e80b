#pragma once
// Runs the processors of an install profile: small Java tools that turn the game jar and the
// installer's data into the loader's jars. Each runs in its own Java process (no shell) with its
// jar's Main-Class and the profile's classpath; its declared outputs are checked by SHA-1.
#include <filesystem>
#include <map>
#include <string>

#include "base/text/json_text.h"
#include "gamelib/install_callbacks.h"

namespace quelt::gamelib {

struct ProcessorContext {
    std::filesystem::path libraries;  // where "[group:artifact:version]" references point
    std::filesystem::path work;       // scratch space for reading manifests
    std::string java;
    std::map<std::string, std::string> data;  // what "{KEY}" stands for, already resolved
};

// Runs every processor that applies to the client, in order. A processor whose outputs are all
// present with the declared checksums is skipped. Throws GameLibError naming the processor when
// it cannot start, exits with an error, or leaves an output missing or with another checksum
// (such an output is deleted, so a later run does not take it for finished work).
void run_processors(const json& processors, const ProcessorContext& context, const InstallCallbacks& callbacks);

// The file a maven reference names below `libraries`; throws GameLibError when malformed.
std::filesystem::path artifact_path(const std::filesystem::path& libraries, const std::string& coordinates);

// The Main-Class of a jar's manifest; throws GameLibError when it has none.
std::string jar_main_class(const std::filesystem::path& jar, const std::filesystem::path& work);

}  // namespace quelt::gamelib
