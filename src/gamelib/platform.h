#pragma once
// The operating system a version is resolved for: the values version rules compare against.
// Pure code takes a Platform as an argument; only current_platform() looks at the machine.
#include <string>

namespace quelt::gamelib {

struct Platform {
    std::string name;     // "linux", "windows" or "osx", as version rules spell them
    std::string version;  // kernel or OS release, e.g. "6.1.0" or "10.0.19045"
    std::string arch;     // "x86_64", "x86", "arm64" or "arm32"

    bool is_64_bit() const { return arch == "x86_64" || arch == "arm64"; }
    // "64" or "32": what "${arch}" in a native classifier stands for.
    std::string bitness() const { return is_64_bit() ? "64" : "32"; }
    std::string classpath_separator() const { return name == "windows" ? ";" : ":"; }
    std::string executable_suffix() const { return name == "windows" ? ".exe" : ""; }
    // The platform key of the Java runtime list ("linux", "mac-os-arm64", "windows-x64", ...).
    std::string runtime_key() const;
};

Platform current_platform();

}  // namespace quelt::gamelib
