/*
 * Packs a version's game folder into a zip with an index, splitting its files between download
 * entries and copies under "overrides/". export_mrpack settles the dependencies first, then
 * collects the files, hashes those Modrinth might publish and asks about them in a single lookup.
 * A file becomes a download entry only if the answer has an address for its exact hash; otherwise
 * its contents go into the archive. The index is added after that split, because it lists the
 * entries the split produces.
 */
#include "engine/transfer/mrpack_export.h"

#include <algorithm>
#include <map>

#include "base/crypto/digest.h"
#include "base/fs/zip_write.h"
#include "base/log/logger.h"
#include "engine/catalogue/version.h"
#include "engine/mods/mod_folders.h"
#include "engine/mods/mod_list.h"
#include "engine/packs/mrpack_index.h"
#include "engine/services/modrinth_api.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

struct ExportedFile {
    std::string relative;  // "/" separators, from the game folder
    stdfs::path path;
    std::string folder;    // the exported root it lies in ("mods")
    bool may_download = false;  // a pack a client can fetch from Modrinth instead
    // Filled in by export_mrpack for files with may_download set; for others it stays empty and is
    // not read.
    std::string sha1;
};

const std::map<std::string, std::string> INDEX_LOADER_KEYS = {
    {"fabric", "fabric-loader"}, {"quilt", "quilt-loader"}, {"forge", "forge"}, {"neoforge", "neoforge"}};

bool is_launcher_file(const std::string& folder, const std::string& relative, const std::string& name) {
    // Half-written files of a write still under way, and the mods manager's backups.
    if (name.find(".tmp-") != std::string::npos) return true;
    return folder == "mods" && relative.starts_with("mods/.backups/");
}

// Top-level files of the mod and pack folders that Modrinth may publish.
bool downloadable(const std::string& folder, const std::string& relative, const std::string& name) {
    // Equality with folder/name means directly inside the folder: "mods/a.jar" qualifies,
    // "mods/sub/a.jar" does not and is packed as an override.
    if (relative != folder + "/" + name) return false;
    if (folder == "mods") return has_file_suffix(name, ".jar");
    return (folder == "resourcepacks" || folder == "shaderpacks") && has_file_suffix(name, ".zip");
}

// Compares the files themselves, not the spelling of their paths, so an earlier export lying
// inside an exported folder is kept out of its own replacement. An output that does not exist yet
// gives an error, which counts as not the same.
bool same_file(const stdfs::path& a, const stdfs::path& b) {
    std::error_code ec;
    return stdfs::equivalent(a, b, ec);
}

void add_file(std::vector<ExportedFile>& files, const stdfs::path& game_dir, const std::string& folder,
              const stdfs::path& path, const stdfs::path& out) {
    const std::string relative = stdfs::relative(path, game_dir).generic_string();
    const std::string name = path.filename().string();
    if (is_launcher_file(folder, relative, name) || same_file(path, out)) return;
    // A disabled mod stays with this installation: the pack installs what is in use.
    if (folder == "mods" && relative == "mods/" + name && has_file_suffix(name, std::string(".jar") + DISABLED_SUFFIX)) return;
    files.push_back({relative, path, folder, downloadable(folder, relative, name), {}});
}

// Every file of the exported roots, links not followed, in a stable order.
std::vector<ExportedFile> collect(const stdfs::path& game_dir, bool with_saves, const stdfs::path& out) {
    std::vector<ExportedFile> files;
    for (const auto& root : exported_roots(with_saves)) {
        const stdfs::path top = game_dir / root;
        std::error_code ec;
        // A root that is missing or is itself a link is neither a regular file nor a directory
        // here, so it is passed over without an error.
        const auto status = stdfs::symlink_status(top, ec);
        if (stdfs::is_regular_file(status)) {
            add_file(files, game_dir, root, top, out);
            continue;
        }
        if (!stdfs::is_directory(status)) continue;
        for (stdfs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
            // Kept apart from ec, which controls the walk: an entry whose type cannot be read is
            // left out and the walk goes on, while a failure to advance ends the loop and throws
            // below, so a partial listing is not exported as complete.
            std::error_code item_ec;
            if (it->is_symlink(item_ec) || !it->is_regular_file(item_ec)) continue;
            add_file(files, game_dir, root, it->path(), out);
        }
        if (ec) throw MrpackExportError("Cannot read " + top.string() + ": " + ec.message());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.relative < b.relative; });
    return files;
}

// The address Modrinth gives for the file with this SHA-1 in `version`, or empty.
std::string download_address(const json& version, const std::string& sha1) {
    const json& files = member_or_null(version, "files");
    if (!files.is_array()) return {};
    for (const auto& file : files) {
        // A Modrinth version can hold several files, so the address has to come from the one whose
        // hash matches, not from the first in the list.
        if (text_member(member_or_null(file, "hashes"), "sha1") != sha1) continue;
        const std::string url = text_member(file, "url");
        if (url.starts_with("https://") || url.starts_with("http://")) return url;
    }
    return {};
}

// Runs only for files that got an address, so the SHA-512 pass is spared for those packed into the
// archive. Mods are marked as required on a server, resource and shader packs as unsupported
// there.
json file_entry(const ExportedFile& file, const std::string& url) {
    const bool mod = file.folder == "mods";
    return {{"path", file.relative},
            {"hashes", {{"sha1", file.sha1}, {"sha512", crypto::sha512_file_hex(file.path.string())}}},
            {"env", {{"client", "required"}, {"server", mod ? "required" : "unsupported"}}},
            {"downloads", json::array({url})},
            {"fileSize", stdfs::file_size(file.path)}};
}

}  // namespace

std::vector<std::string> exported_roots(bool with_saves) {
    // A root may be a folder or a single file. Adding one here is enough to have it packed, but
    // downloadable names its folders itself, so files of a new root go into the archive.
    std::vector<std::string> roots = {"mods", "resourcepacks", "shaderpacks", "config", "options.txt"};
    if (with_saves) roots.push_back("saves");
    return roots;
}

json mrpack_dependencies(const Version& record) {
    if (!record.version || record.version->empty())
        throw MrpackExportError("The version " + record.name + " names no game version");
    json dependencies = {{"minecraft", *record.version}};
    const auto loader = modrinth_loader_key(record);
    if (!loader) {
        // Without a recognised loader, a `loader` that is unset or equal to the game version, such
        // as "1.20.1" for both, means the plain game. Another value throws, since the pack would
        // otherwise install without the loader it needs.
        if (!record.loader || *record.loader == *record.version) return dependencies;
        throw MrpackExportError("The mod loader of " + record.name + " is unknown");
    }
    if (!record.loader_version || record.loader_version->empty())
        throw MrpackExportError("The installed loader version of " + record.name + " is unknown");
    // The map turns the loader key into the index's own name, so "fabric" is written as
    // "fabric-loader"; at() throws for a key the map lacks.
    dependencies[INDEX_LOADER_KEYS.at(*loader)] = *record.loader_version;
    return dependencies;
}

MrpackExportResult export_mrpack(const Version& record, const stdfs::path& game_dir, const stdfs::path& out,
                                 const MrpackExportOptions& options) {
    std::error_code ec;
    if (!stdfs::is_directory(game_dir, ec)) throw MrpackExportError("The game folder " + game_dir.string() + " is missing");
    json index = {{"formatVersion", 1},
                  {"game", "minecraft"},
                  {"versionId", options.pack_version},
                  {"name", record.name},
                  {"dependencies", mrpack_dependencies(record)}};
    auto files = collect(game_dir, options.with_saves, out);

    std::vector<std::string> hashes;
    for (auto& file : files) {
        if (!file.may_download) continue;
        file.sha1 = crypto::sha1_file_hex(file.path.string());
        hashes.push_back(file.sha1);
    }
    MrpackExportResult result;
    // Starts as an empty object so that a failed lookup, or none at all, finds no file known and
    // the export still completes with everything under overrides. The caller learns of the failure
    // through lookup_error.
    json known = json::object();
    if (!hashes.empty()) {
        try {
            known = ModrinthAPI::get_versions_from_hashes(hashes);
        } catch (const std::exception& error) {
            result.lookup_error = error.what();
            Logger::warning("Modrinth could not be asked for the pack's files, so all of them go into the archive: " +
                            result.lookup_error);
        }
    }

    json entries = json::array();
    fs::ZipWriter zip;
    for (const auto& file : files) {
        // contains has to be asked first, because operator[] on a non-const json object inserts a
        // null for a key it lacks. A known version without a usable address gives an empty url,
        // and the file is packed instead.
        const std::string url = file.may_download && known.contains(file.sha1) ? download_address(known[file.sha1], file.sha1) : "";
        if (!url.empty()) {
            entries.push_back(file_entry(file, url));
            ++result.download_entries;
        } else {
            zip.add_file("overrides/" + file.relative, file.path);
            ++result.override_files;
        }
    }
    index["files"] = entries;
    zip.add_text(packs::MRPACK_INDEX_NAME, dump_json_file(index));
    zip.write(out);
    Logger::info("Exported " + record.name + " to " + out.string() + ": " + std::to_string(result.download_entries) +
                 " files to download, " + std::to_string(result.override_files) + " in the archive");
    return result;
}

}  // namespace quelt
