/*
 * Pulls version texts out of maven XML with plain substring searches: maven_versions finds the
 * list, cuts out one element at a time, trims it and passes it through decode_entities.
 */
#include "base/text/text.h"
#include "gamelib/loaders/maven_metadata.h"

namespace quelt::gamelib {

namespace {

// "&amp;" is replaced last, so "&amp;lt;" ends as the text "&lt;" and is not decoded twice.
std::string decode_entities(std::string text) {
    static const std::pair<const char*, const char*> ENTITIES[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : ENTITIES)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), plain);
    return text;
}

}  // namespace

std::vector<std::string> maven_versions(const std::string& xml) {
    std::vector<std::string> versions;
    size_t block = xml.find("<versions>");
    if (block == std::string::npos) return versions;
    size_t block_end = xml.find("</versions>", block);
    // A list without its closing tag is read to the end of the text.
    if (block_end == std::string::npos) block_end = xml.size();
    const std::string open = "<version>", close = "</version>";
    for (size_t at = xml.find(open, block); at != std::string::npos && at < block_end; at = xml.find(open, at)) {
        at += open.size();
        size_t end = xml.find(close, at);
        // An element that does not close inside the list ends the scan; the versions found so far
        // are kept.
        if (end == std::string::npos || end > block_end) break;
        std::string version = decode_entities(trim_whitespace(xml.substr(at, end - at)));
        if (!version.empty()) versions.push_back(version);
        at = end;
    }
    return versions;
}

}  // namespace quelt::gamelib
