/*
 * Carries out an unpacked installer's profile after checking that it is meant for the job's game
 * version. A profile with "versionInfo" takes the older path, which copies one jar out of the
 * installer and points the library list at it; the others take the newer path, which places
 * libraries and runs processors. Both finish with install_launch_version, so an error in an
 * earlier step leaves no launch version behind.
 */
#include "gamelib/loaders/installer_job.h"

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "base/fs/copy_into_place.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"
#include "gamelib/libraries.h"
#include "gamelib/loaders/launch_version_install.h"
#include "gamelib/loaders/processors.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

namespace {

// A member of the unpacked installer, named as the profile names it ("/data/client.lzma").
stdfs::path installer_member(const InstallerJob& job, std::string name) {
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    // Leading slashes are gone by now, so "/data/client.lzma" is looked up as "data/client.lzma"
    // below the unpacked folder. A name that leads outside it and a missing file end in the same
    // error.
    auto path = fs::confined_path(job.unpacked, name);
    if (!path || !stdfs::is_regular_file(*path)) throw GameLibError("The installer has no member " + name);
    return *path;
}

json read_installer_json(const InstallerJob& job, const std::string& name) {
    // A file that cannot be read becomes empty text, which is not a JSON object, so it ends in the
    // error below as well.
    auto document = parse_json_object(fs::read_file(installer_member(job, name)).value_or(""));
    if (!document) throw GameLibError("The installer's " + name + " is not a valid JSON object");
    return *document;
}

// Libraries the installer ships under maven/ are copied from it; the rest are downloaded.
// Entries with no address and no copy in the installer are the processors' outputs.
void place_libraries(const InstallerJob& job, const json& libraries) {
    // Only the classpath part of the selection is used here; native archives are not placed by
    // this step.
    auto selected = select_libraries(libraries, current_platform(), endpoints().mojang_libraries);
    std::vector<http::DownloadItem> downloads;
    for (const auto& file : selected.classpath) {
        auto destination = fs::confined_path(job.tree.libraries(), file.path);
        if (!destination) throw GameLibError("Library path leaves the libraries folder: " + file.path);
        auto shipped = fs::confined_path(job.unpacked / "maven", file.path);
        if (shipped && stdfs::is_regular_file(*shipped)) {
            // The comparison runs only when the entry states a hash, and it comes before the copy,
            // so a mismatching jar does not reach the libraries folder.
            if (!file.sha1.empty() && crypto::sha1_file_hex(shipped->string()) != file.sha1)
                throw GameLibError("The installer's copy of " + file.path + " does not match its SHA1");
            fs::copy_into_place(*shipped, *destination);
        } else if (!file.url.empty()) {
            downloads.push_back(download_item(file, *destination));
        }
    }
    // Downloads are collected and run after the loop, so a bad path or a mismatching copy stops
    // the install before anything is fetched.
    run_file_batch("Download libraries", downloads, job.callbacks);
}

// What "{KEY}" means in processor arguments: the profile's client values and the fixed names.
std::map<std::string, std::string> processor_data(const InstallerJob& job, const json& profile) {
    std::map<std::string, std::string> data;
    const json entries = profile.value("data", json::object());
    for (const auto& [key, sides] : entries.items()) {
        // Only the client side is installed, so an entry without a client string is skipped and
        // its key stays undefined.
        if (!sides.is_object() || !sides.value("client", json()).is_string()) continue;
        std::string value = sides["client"].get<std::string>();
        // "[group:name:version]" becomes the path of that library, "'text'" loses its quotes, and
        // "/data/client.lzma" becomes the path of the unpacked member; other values stay as they
        // are. The length test matters for a lone quote, which is its own first and last character
        // and would otherwise count as a quoted value.
        if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
            value = artifact_path(job.tree.libraries(), value.substr(1, value.size() - 2)).string();
        else if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        else if (!value.empty() && value.front() == '/')
            value = installer_member(job, value).string();
        data[key] = value;
    }
    // The fixed names are set after the profile's entries, so they win over an entry with the same
    // key.
    data["SIDE"] = "client";
    data["MINECRAFT_JAR"] = job.tree.version_jar(job.mc_version).string();
    data["MINECRAFT_VERSION"] = job.mc_version;
    data["ROOT"] = job.tree.root().string();
    data["INSTALLER"] = job.installer.string();
    data["LIBRARY_DIR"] = job.tree.libraries().string();
    return data;
}

void install_processor_profile(const InstallerJob& job, const json& profile) {
    json version = read_installer_json(job, profile.value("json", std::string("/version.json")));
    // The profile's libraries go in front of the version's. select_libraries keeps the first entry
    // for a path, so the profile decides when both name the same file.
    json libraries = profile.value("libraries", json::array());
    for (const auto& library : version.value("libraries", json::array())) libraries.push_back(library);
    place_libraries(job, libraries);

    ProcessorContext context;
    context.libraries = job.tree.libraries();
    context.work = job.work;
    context.java = job.java;
    context.data = processor_data(job, profile);
    // Must follow place_libraries, because the processors work with the libraries folder filled
    // there.
    run_processors(profile.value("processors", json::array()), context, job.callbacks);

    // Ties the launch version to the game installed before it, unless the installer names a parent
    // itself.
    if (!version.contains("inheritsFrom")) version["inheritsFrom"] = job.mc_version;
    install_launch_version(job.tree, job.launch_id, version, job.callbacks);
}

// The old Forge maven address is gone; its files live on under the current one.
std::string current_repository(const std::string& url) {
    for (const std::string old : {"http://files.minecraftforge.net/maven", "https://files.minecraftforge.net/maven"})
        if (url.starts_with(old)) return endpoints().forge_maven + url.substr(old.size());
    return url;
}

void install_legacy_profile(const InstallerJob& job, const json& profile) {
    const json install = profile.value("install", json::object());
    json version = profile.value("versionInfo", json());
    const std::string forge_name = install.value("path", std::string());
    const std::string file_path = install.value("filePath", std::string());
    // Checked before the first write: the version to install, the maven name that decides where
    // the jar goes and the member to copy are all needed.
    if (!version.is_object() || forge_name.empty() || file_path.empty())
        throw GameLibError("The installer's install profile is incomplete");

    stdfs::path forge_jar = artifact_path(job.tree.libraries(), forge_name);
    // The copy has to exist before the loop, which reads its hash and size.
    fs::copy_into_place(installer_member(job, file_path), forge_jar);

    json libraries = json::array();
    for (json library : version.value("libraries", json::array())) {
        if (!library.is_object()) continue;
        if (library.value("name", std::string()) == forge_name) {
            // Shipped inside the installer, never downloaded: the launch must use this copy.
            json artifact = {{"path", stdfs::relative(forge_jar, job.tree.libraries()).generic_string()},
                             {"url", ""},
                             {"sha1", crypto::sha1_file_hex(forge_jar.string())},
                             {"size", stdfs::file_size(forge_jar)}};
            // Replaces the whole entry, so its old address is gone. With a "downloads" record
            // present, select_libraries takes the empty address from it and does not build one
            // from the maven name.
            library = {{"name", forge_name}, {"downloads", {{"artifact", artifact}}}};
        } else if (library.value("url", json()).is_string()) {
            library["url"] = current_repository(library["url"].get<std::string>());
        }
        libraries.push_back(library);
    }
    version["libraries"] = libraries;
    if (!version.contains("inheritsFrom")) version["inheritsFrom"] = job.mc_version;
    install_launch_version(job.tree, job.launch_id, version, job.callbacks);
}

}  // namespace

void install_from_installer(const InstallerJob& job) {
    json profile = read_installer_json(job, "install_profile.json");
    // The older format keeps the game version under "install", the newer one at the top level.
    // When it is absent or not a string, the comparison below is skipped.
    json target = profile.contains("versionInfo") ? profile.value("install", json::object()).value("minecraft", json())
                                                  : profile.value("minecraft", json());
    if (target.is_string() && target.get<std::string>() != job.mc_version)
        throw GameLibError("The installer is for Minecraft " + target.get<std::string>() + ", not " + job.mc_version);
    if (profile.contains("versionInfo"))
        install_legacy_profile(job, profile);
    else
        install_processor_profile(job, profile);
}

}  // namespace quelt::gamelib
