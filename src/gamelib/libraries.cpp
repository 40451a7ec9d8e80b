#include "gamelib/libraries.h"

#include <set>

#include "gamelib/maven.h"
#include "gamelib/rules.h"

namespace quelt::gamelib {

namespace {

RemoteFile from_download(const json& download) {
    RemoteFile file;
    file.path = download.value("path", std::string());
    file.url = download.value("url", std::string());
    file.sha1 = download.value("sha1", std::string());
    file.size = download.value("size", int64_t{-1});
    return file;
}

std::string join_url(std::string base, const std::string& path) {
    if (!base.empty() && base.back() != '/') base += '/';
    return base + path;
}

// Libraries of loader metadata name only a maven coordinate and a repository.
std::optional<RemoteFile> from_maven(const json& library, const std::string& classifier,
                                     const std::string& default_repository) {
    auto name = MavenName::parse(library.value("name", std::string()));
    if (!name) return std::nullopt;
    if (!classifier.empty()) name->classifier = classifier;
    RemoteFile file;
    file.path = name->path();
    file.url = join_url(library.value("url", default_repository), file.path);
    if (classifier.empty()) {
        file.sha1 = library.value("sha1", std::string());
        file.size = library.value("size", int64_t{-1});
    }
    return file;
}

std::string native_classifier(const json& library, const Platform& platform) {
    const json natives = library.value("natives", json::object());
    auto entry = natives.find(platform.name);
    if (entry == natives.end() || !entry->is_string()) return {};
    std::string classifier = entry->get<std::string>();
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
        const json downloads = library.value("downloads", json::object());

        std::optional<RemoteFile> artifact;
        if (downloads.contains("artifact"))
            artifact = from_download(downloads["artifact"]);
        else if (!library.contains("natives") && !library.contains("downloads"))
            artifact = from_maven(library, "", default_repository);
        if (artifact && !artifact->path.empty() && seen_paths.insert(artifact->path).second)
            set.classpath.push_back(*artifact);

        std::string classifier = native_classifier(library, platform);
        if (classifier.empty()) continue;
        std::optional<RemoteFile> native;
        const json classifiers = downloads.value("classifiers", json::object());
        if (classifiers.contains(classifier))
            native = from_download(classifiers[classifier]);
        else
            native = from_maven(library, classifier, default_repository);
        if (!native || native->path.empty()) continue;
        NativeArchive archive{*native, {}};
        for (const auto& prefix : library.value("extract", json::object()).value("exclude", json::array()))
            if (prefix.is_string()) archive.exclude.push_back(prefix.get<std::string>());
        set.natives.push_back(archive);
    }
    return set;
}

}  // namespace quelt::gamelib
