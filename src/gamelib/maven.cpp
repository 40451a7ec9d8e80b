/*
 * Splits a maven name into its parts, refuses parts that could not be a plain file or folder name,
 * and builds the repository path or the version-free identity from them. path() checks nothing
 * itself and relies on the checks made in parse.
 */
#include "gamelib/maven.h"

#include <vector>

namespace quelt::gamelib {

namespace {

bool safe_part(const std::string& part) {
    // Parts become path components: nothing that could climb out of the libraries folder.
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\\') == std::string::npos;
}

}  // namespace

std::optional<MavenName> MavenName::parse(const std::string& name) {
    MavenName result;
    std::string text = name;
    if (auto at = text.rfind('@'); at != std::string::npos) {
        result.extension = text.substr(at + 1);
        text = text.substr(0, at);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t colon = text.find(':', start);
        // For the last part colon is npos and the count is far too large; substr cuts it to the
        // end of the text.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    result.group = parts[0];
    result.artifact = parts[1];
    result.version = parts[2];
    if (parts.size() == 4) result.classifier = parts[3];
    for (const auto& part : {result.artifact, result.version, result.extension})
        if (!safe_part(part)) return std::nullopt;
    // An empty classifier is allowed, so "a:b:1:" parses like "a:b:1".
    if (!result.classifier.empty() && !safe_part(result.classifier)) return std::nullopt;
    if (result.group.empty()) return std::nullopt;
    size_t dot = 0;
    // The added dot closes the last segment, so "org.lwjgl." yields "org" and "lwjgl"; "org..x"
    // fails on its empty segment.
    std::string group = result.group + ".";
    for (size_t next; (next = group.find('.', dot)) != std::string::npos; dot = next + 1)
        if (!safe_part(group.substr(dot, next - dot))) return std::nullopt;
    return result;
}

std::string MavenName::path() const {
    std::string folder = group;
    for (auto& c : folder)
        if (c == '.') c = '/';
    std::string file = artifact + "-" + version + (classifier.empty() ? "" : "-" + classifier) + "." + extension;
    return folder + "/" + artifact + "/" + version + "/" + file;
}

// The extension is left out as well, so "a:b:1@zip" and "a:b:2" share the identity "a:b".
std::string MavenName::identity() const {
    return group + ":" + artifact + (classifier.empty() ? "" : ":" + classifier);
}

}  // namespace quelt::gamelib
