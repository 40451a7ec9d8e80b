#pragma once
// Finds Java installations on the machine: JAVA_HOME, the PATH and the usual JVM folders of
// Linux, macOS and Windows. The environment and the folders to look in are arguments, so a test
// can state them; find_java_homes() uses the real ones.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamelib/platform.h"

namespace quelt::gamelib {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct JavaSearch {
    Platform platform;
    EnvironmentLookup environment;
    // Folders whose sub-folders are Java homes (/usr/lib/jvm, C:\Program Files\Java, ...).
    std::vector<std::filesystem::path> parent_folders;
};

// The usual parent folders of the platform, with the user's home folder where it counts.
std::vector<std::filesystem::path> default_java_parents(const Platform& platform, const EnvironmentLookup& environment);

// Java home folders (each holding bin/java), without duplicates, in the order: JAVA_HOME, PATH,
// then the parent folders (each sorted by name). Links are resolved, so /usr/bin/java yields the
// JDK folder it points into.
std::vector<std::filesystem::path> find_java_homes(const JavaSearch& search);
std::vector<std::filesystem::path> find_java_homes();

// bin/java (bin/java.exe on Windows) of a Java home.
std::filesystem::path java_executable_in(const std::filesystem::path& home, const Platform& platform);

}  // namespace quelt::gamelib
