#pragma once
// Reads the version list of a maven-metadata.xml, the index every maven repository keeps per
// artifact. Only <versions>/<version> is needed, so this is a scanner, not an XML parser.
#include <string>
#include <vector>

namespace quelt::gamelib {

// The texts of every <version> element inside <versions>, in file order, entities decoded.
std::vector<std::string> maven_versions(const std::string& xml);

}  // namespace quelt::gamelib
