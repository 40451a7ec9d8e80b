/*
 * Reads version documents and folds a chain of them into one. resolve_version_with follows
 * "inheritsFrom" from the requested version to its last ancestor, gets each document through the
 * reader it is given, then applies merge_version from the oldest back to the newest.
 * resolve_version passes read_version_json as that reader, so it sees only documents in their
 * installed place.
 */
#include "gamelib/version_json.h"

#include <algorithm>
#include <set>

#include "base/fs/atomic_file.h"
#include "gamelib/errors.h"
#include "gamelib/maven.h"

namespace quelt::gamelib {

namespace {

// The most documents one chain may have; a 17th is refused with the same error as a loop.
constexpr size_t MAX_CHAIN = 16;

// The key by which merge_version treats two entries as the same library. A name that does not
// parse as a Maven name stands for itself.
std::string library_identity(const json& library) {
    std::string name = text_member(library, "name");
    if (auto maven = MavenName::parse(name)) return maven->identity();
    return name;
}

// A member that must be a list; anything else counts as an empty one.
const json& list_member(const json& document, const char* key) {
    // Static, so the returned reference stays valid after the call.
    static const json empty = json::array();
    const json& list = member_or_null(document, key);
    return list.is_array() ? list : empty;
}

}  // namespace

bool is_safe_version_id(const std::string& id) {
    // An id is used as a single folder or file name, so "1.20.1" passes while "..", "a/b" and
    // "C:x" do not. Runtime names go through the same check.
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
           id.find('\\') == std::string::npos && id.find(':') == std::string::npos &&
           id.find('\0') == std::string::npos;
}

json merge_version(const json& child, const json& parent) {
    json merged = parent.is_object() ? parent : json::object();
    for (const auto& [key, value] : child.items()) {
        // Libraries and arguments are joined below. Other members are replaced whole, not merged
        // inside: a child's "downloads" hides all of the parent's.
        if (key == "libraries" || key == "arguments" || key == "inheritsFrom") continue;
        merged[key] = value;
    }
    merged.erase("inheritsFrom");

    json libraries = json::array();
    std::set<std::string> seen;
    for (const auto& library : list_member(child, "libraries")) {
        seen.insert(library_identity(library));
        libraries.push_back(library);
    }
    // Only parent entries are tested against the child's, so repeats within one document stay.
    // Child [a] and parent [a, b] give [a, b].
    for (const auto& library : list_member(parent, "libraries"))
        if (!seen.count(library_identity(library))) libraries.push_back(library);
    merged["libraries"] = libraries;

    // When neither side has arguments, the result gets no such member either.
    if (child.contains("arguments") || parent.contains("arguments")) {
        const json& parent_arguments = member_or_null(parent, "arguments");
        json arguments = parent_arguments.is_object() ? parent_arguments : json::object();
        const json& child_arguments = member_or_null(child, "arguments");
        if (child_arguments.is_object()) {
            for (const auto& [kind, list] : child_arguments.items()) {
                // A kind the parent lacks starts as null and becomes an empty list here. Parent
                // [x] and child [y] give [x, y].
                json& joined = arguments[kind];
                if (!joined.is_array()) joined = json::array();
                if (list.is_array())
                    for (const auto& item : list) joined.push_back(item);
            }
        }
        merged["arguments"] = arguments;
    }
    return merged;
}

json read_version_json(const GameTree& tree, const std::string& id) {
    if (!is_safe_version_id(id)) throw GameLibError("Invalid version id: '" + id + "'");
    auto path = tree.version_json(id);
    auto text = fs::read_file(path);
    if (!text) throw GameLibError("Version " + id + " is not installed: " + path.string() + " is missing");
    auto document = parse_json_object(*text);
    if (!document) throw GameLibError("Version JSON of " + id + " is not valid JSON: " + path.string());
    return *document;
}

ResolvedVersion resolve_version(const GameTree& tree, const std::string& id) {
    return resolve_version_with([&](const std::string& member) { return read_version_json(tree, member); }, id);
}

ResolvedVersion resolve_version_with(const std::function<json(const std::string& id)>& read, const std::string& id) {
    ResolvedVersion result;
    std::vector<json> documents;
    std::string next = id;
    while (!next.empty()) {
        // Tested before reading, so a chain a, b, a stops at the second a.
        if (std::find(result.chain.begin(), result.chain.end(), next) != result.chain.end() ||
            result.chain.size() >= MAX_CHAIN)
            throw GameLibError("Version " + id + " inherits from itself through " + next);
        documents.push_back(read(next));
        result.chain.push_back(next);
        next = text_member(documents.back(), "inheritsFrom");
    }
    result.merged = documents.back();
    // The last document is already the base, so merging starts one before it: three documents
    // merge index 1, then 0, and a single one is left as read.
    for (size_t i = documents.size() - 1; i-- > 0;) result.merged = merge_version(documents[i], result.merged);
    return result;
}

}  // namespace quelt::gamelib
