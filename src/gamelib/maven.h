#pragma once
// Maven coordinates ("group:artifact:version[:classifier][@ext]") as libraries name them, and the
// repository path they map to. Parse with MavenName::parse(); no value for a malformed name.
#include <optional>
#include <string>

namespace quelt::gamelib {

struct MavenName {
    std::string group;
    std::string artifact;
    std::string version;
    std::string classifier;  // empty when none
    std::string extension = "jar";

    static std::optional<MavenName> parse(const std::string& name);
    // "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"
    std::string path() const;
    // What makes two entries the same library whatever their version: group, artifact, classifier.
    std::string identity() const;
};

}  // namespace quelt::gamelib
