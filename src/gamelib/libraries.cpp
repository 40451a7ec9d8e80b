/*
 * Walks the library list in order and drops entries whose rules exclude the platform. Each
 * remaining entry can give a classpath jar, a native archive, both or neither. An explicit record
 * under "downloads" is used as it stands; without one, the path and address can be worked out from
 * the maven name.
 */
#include "gamelib/libraries.h"

#include <set>

#include "gamelib/maven.h"
#include "gamelib/rules.h"

namespace quelt::gamelib {

namespace {

RemoteFile from_download(const json& download) {
    RemoteFile file;
    file.path = text_member(download, "path");
    file.url = text_member(download, "url");
    file.sha1 = text_member(download, "sha1");
    file.size = integer_member(download, "size").value_or(-1);
    return file;
}

std::string join_url(std::string base, const std::string& path) {
    // An empty base stays empty, so the result is then the bare path. A base with and without a
    // trailing slash gives the same address.
    if (!base.empty() && base.back() != '/') base += '/';
    return base + path;
}

// Libraries of loader metadata name only a maven coordinate and a repository.
std::optional<RemoteFile> from_maven(const json& library, const std::string& classifier,
                                     const std::string& default_repository) {
    auto name = MavenName::parse(text_member(library, "name"));
    if (!name) return std::nullopt;
    if (!classifier.empty()) name->classifier = classifier;
    RemoteFile file;
    file.path = name->path();
    file.url = join_url(text_member(library, "url", default_repository), file.path);
    // The entry's own hash and size describe its main jar, so a file with a classifier leaves both
    // unset.
    if (classifier.empty()) {
        file.sha1 = text_member(library, "sha1");
        file.size = integer_member(library, "size").value_or(-1);
    }
    return file;
}

std::string native_classifier(const json& library, const Platform& platform) {
    std::string classifier = text_member(member_or_null(library, "natives"), platform.name);
    if (classifier.empty()) return {};
    // The 7 is the length of "${arch}". With a bitness of "64", "natives-windows-${arch}" becomes
    // "natives-windows-64".
    if (auto at = classifier.find("${arch}"); at != std::string::npos)
        classifier.replace(at, 7, platform.bitness());
    return classifier;
}

}  // namespace

LibrarySet select_libraries(const json& libraries, const Platform& platform, const std::string& default_repository) {
    LibrarySet set;
    if (!libraries.is_array()) return set;
    std::set<std::string> seen_paths;
    for (const auto& library : libraries) {
        if (!library.is_object() || !rules_allow(library.value("rules", json()), platform)) continue;
        const json& downloads = member_or_null(library, "downloads");

        std::optional<RemoteFile> artifact;
        // The maven name stands in for the main jar only when the entry has neither "natives" nor
        // "downloads". An entry with either key but no artifact record adds nothing to the
        // classpath.
        if (downloads.contains("artifact"))
            artifact = from_download(member_or_null(downloads, "artifact"));
        else if (!library.contains("natives") && !library.contains("downloads"))
            artifact = from_maven(library, "", default_repository);
        // The first entry for a path wins, and later ones are dropped even if their address or
        // hash differs.
        if (artifact && !artifact->path.empty() && seen_paths.insert(artifact->path).second)
            set.classpath.push_back(*artifact);

        std::string classifier = native_classifier(library, platform);
        if (classifier.empty()) continue;
        std::optional<RemoteFile> native;
        const json& classifiers = member_or_null(downloads, "classifiers");
        if (classifiers.contains(classifier))
            native = from_download(member_or_null(classifiers, classifier));
        else
            native = from_maven(library, classifier, default_repository);
        if (!native || native->path.empty()) continue;
        NativeArchive archive{*native, {}};
        if (const json& exclude = member_or_null(member_or_null(library, "extract"), "exclude");
            exclude.is_array())
            for (const auto& prefix : exclude)
                if (prefix.is_string()) archive.exclude.push_back(prefix.get<std::string>());
        set.natives.push_back(archive);
    }
    return set;
}

}  // namespace quelt::gamelib
