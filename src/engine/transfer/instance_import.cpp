/*
 * Brings a foreign instance in as a new version, from either a folder or an archive. open_source
 * reduces both kinds to one InstanceSource holding the settings texts and the place of the game
 * files, and the later steps work from that. import_instance first runs its checks on name, folder
 * and loader version, then copies the files, installs the loader and stores the Java arguments.
 * Only that second half is covered by the clean-up, which removes the new record and folder, so
 * the checks have to stay ahead of it. instance_name shares the opening and parsing steps but
 * writes nothing.
 */
#include "engine/transfer/instance_import.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "base/log/logger.h"
#include "engine/catalogue/versions.h"
#include "engine/install/launcher.h"
#include "engine/install/pack_overrides.h"
#include "engine/packs/archive_member.h"
#include "engine/settings/util_service.h"
#include "gamelib/mod_loader.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// Applies to each settings file separately, whether it is read from a folder or from an archive.
constexpr std::uint64_t MAX_SETTINGS_BYTES = 1024 * 1024;
constexpr const char* INSTANCE_CFG = "instance.cfg";
constexpr const char* MMC_PACK = "mmc-pack.json";

// Whether `archive` holds a value decides which half counts: game_folder is used for a folder,
// game_prefix for an archive.
struct InstanceSource {
    std::string cfg_text;
    std::string pack_text;
    // A folder: the game folder on disk (empty when the instance has none yet).
    stdfs::path game_folder;
    // An archive: the member prefix of the game folder (empty when it has none).
    std::optional<stdfs::path> archive;
    std::string game_prefix;
};

std::string read_text_file(const stdfs::path& file) {
    std::error_code ec;
    if (!stdfs::is_regular_file(file, ec)) throw InstanceImportError("The instance has no " + file.filename().string());
    // When the size cannot be read, file_size returns the largest possible value, so that failure
    // also ends here instead of going on to the read.
    if (stdfs::file_size(file, ec) > MAX_SETTINGS_BYTES) throw InstanceImportError(file.filename().string() + " is too large");
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

InstanceSource open_folder(const stdfs::path& folder) {
    InstanceSource source;
    source.cfg_text = read_text_file(folder / INSTANCE_CFG);
    source.pack_text = read_text_file(folder / MMC_PACK);
    std::error_code ec;
    for (const char* name : {".minecraft", "minecraft"}) {
        const auto game = folder / name;
        // symlink_status looks at the entry itself, so a game folder that is a link is not taken
        // and the next name is tried. If neither name fits, game_folder stays empty and no files
        // are copied.
        if (stdfs::is_directory(stdfs::symlink_status(game, ec))) {
            source.game_folder = game;
            break;
        }
    }
    return source;
}

bool has_member_under(const std::vector<std::string>& names, const std::string& prefix) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(prefix); });
}

// "instance.cfg" at the root, or in exactly one top-level folder.
std::string instance_prefix(const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), INSTANCE_CFG) != names.end()) return {};
    std::vector<std::string> prefixes;
    for (const auto& name : names) {
        const auto slash = name.find('/');
        // The text after the first slash must be exactly the file name: "Pack/instance.cfg" gives
        // the prefix "Pack/", while "a/b/instance.cfg" is ignored for lying too deep. The slash
        // stays in the prefix so that callers can append names directly.
        if (slash != std::string::npos && name.substr(slash + 1) == INSTANCE_CFG) prefixes.push_back(name.substr(0, slash + 1));
    }
    if (prefixes.empty()) throw InstanceImportError("The archive holds no instance.cfg");
    if (prefixes.size() > 1) throw InstanceImportError("The archive holds more than one instance");
    return prefixes.front();
}

InstanceSource open_archive(const stdfs::path& archive) {
    std::vector<std::string> names;
    try {
        names = packs::archive_member_names(archive);
    } catch (const std::exception& error) {
        throw InstanceImportError("Not an instance folder or archive: " + std::string(error.what()));
    }
    if (names.size() > MAX_INSTANCE_MEMBERS) throw InstanceImportError("The archive holds too many files");
    // A hostile name anywhere makes the whole archive suspect; it is refused before anything is written.
    for (const auto& name : names)
        if (auto reason = fs::unsafe_reason(name))
            throw InstanceImportError("The archive holds an unsafe member " + printable(name) + " (" + *reason + ")");
    InstanceSource source;
    const std::string prefix = instance_prefix(names);
    try {
        source.cfg_text = packs::read_archive_member(archive, prefix + INSTANCE_CFG, MAX_SETTINGS_BYTES);
        source.pack_text = packs::read_archive_member(archive, prefix + MMC_PACK, MAX_SETTINGS_BYTES);
    } catch (const std::exception& error) {
        throw InstanceImportError("The instance's settings cannot be read: " + std::string(error.what()));
    }
    source.archive = archive;
    // The trailing slash makes this match a folder and its contents only, not a sibling such as
    // "minecraft-old/".
    for (const char* name : {".minecraft/", "minecraft/"})
        if (has_member_under(names, prefix + name)) {
            source.game_prefix = prefix + name;
            break;
        }
    return source;
}

// The version must match a published one character for character. Running this before the copy
// means an unavailable loader costs no unpacking and leaves nothing to undo. An instance without a
// loader has nothing to look up.
void require_published(const InstanceComponents& components) {
    if (!components.loader) return;
    const auto loader = gamelib::get_mod_loader(*components.loader);
    const auto published = loader->get_loader_versions(components.game_version);
    if (std::find(published.begin(), published.end(), components.loader_version) == published.end())
        throw InstanceImportError(loader->get_name() + " " + printable(components.loader_version) +
                                  " is not available for Minecraft " + printable(components.game_version));
}

size_t copy_game_files(const InstanceSource& source, const stdfs::path& game_dir) {
    if (source.archive) {
        if (source.game_prefix.empty()) return 0;
        fs::ExtractOptions options;
        options.member_prefix = source.game_prefix;
        options.max_total_bytes = MAX_INSTANCE_BYTES;
        const auto report = fs::extract_zip(*source.archive, game_dir, options);
        // One skipped member fails the whole import, although other files may already be on disk
        // by then; the handler in import_instance removes them with the folder.
        if (!report.skipped.empty())
            throw InstanceImportError("The archive holds an unsafe member " + printable(report.skipped.front().name) + " (" +
                                      report.skipped.front().reason + ")");
        return report.written.size();
    }
    return source.game_folder.empty() ? 0 : copy_folder_overrides(source.game_folder, game_dir);
}

InstanceSource open_source(const stdfs::path& source_path) {
    std::error_code ec;
    if (!stdfs::exists(source_path, ec)) throw InstanceImportError("Nothing found at " + source_path.string());
    // Whatever is not a folder is tried as an archive, whatever its extension; a file that cannot
    // be listed as one is reported by open_archive.
    return stdfs::is_directory(source_path, ec) ? open_folder(source_path) : open_archive(source_path);
}

}  // namespace

std::string instance_name(const stdfs::path& source_path) {
    const InstanceSource source = open_source(source_path);
    // Called for its exceptions alone, so a source that could not be imported is turned down
    // before a name is suggested.
    parse_mmc_pack(source.pack_text);
    const auto settings = parse_instance_cfg(source.cfg_text);
    const auto found = settings.find("name");
    std::string name = found == settings.end() ? std::string() : printable(found->second);
    if (name.find_first_not_of(" \t") == std::string::npos) name = printable(source_path.stem().string());
    // Only a suggestion for a name field: a name of a megabyte is cut, never mid-character.
    constexpr size_t MAX_NAME_BYTES = 80;
    if (name.size() > MAX_NAME_BYTES) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back while it would
        // fall on one. With a two-byte character at bytes 79 and 80, name[80] is a continuation
        // byte, end drops to 79 and the character goes as a whole.
        size_t end = MAX_NAME_BYTES;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    return name;
}

ImportedInstance import_instance(const std::string& name, const stdfs::path& source_path) {
    std::error_code ec;
    const InstanceSource source = open_source(source_path);

    ImportedInstance imported{Version(name), parse_mmc_pack(source.pack_text), 0};
    const auto settings = parse_instance_cfg(source.cfg_text);
    const auto& components = imported.components;
    Version& record = imported.record;
    record.name = name;
    record.version = components.game_version;
    record.client = components.loader.value_or("minecraft");
    Versions::instance().check_key_free(record);
    if (Versions::instance().get_by_name(name)) throw InstanceImportError("A version named " + name + " already exists");
    const stdfs::path game_dir = stdfs::path(util::games_path()) / record.version_id;
    // An empty folder is accepted. One whose contents cannot be examined counts as filled, because
    // is_empty returns false on an error. This must come before the try block: the handler deletes
    // game_dir, which would otherwise destroy files that were there before the import.
    if (stdfs::exists(game_dir, ec) && !stdfs::is_empty(game_dir, ec))
        throw InstanceImportError("The folder " + game_dir.string() + " already holds files");
    require_published(components);

    Logger::info("Importing instance " + source_path.string() + " as " + name);
    try {
        imported.files = copy_game_files(source, game_dir);
        // Without a loader the version argument stays empty and the client is "minecraft". The
        // files are already in place here, so an archive that is refused while unpacking fails
        // before the installer runs.
        Launcher::get_loader(*record.client)
            ->install(record, {}, std::nullopt, components.loader ? std::optional(components.loader_version) : std::nullopt);
        // The installer fills in the record, so its result is compared with what the instance
        // asked for; a different version throws and undoes the import.
        if (components.loader && record.loader_version != components.loader_version)
            throw InstanceImportError("The loader installed as " + record.loader_version.value_or("?") + ", not " +
                                      components.loader_version);
        const auto arguments = instance_jvm_arguments(settings);
        if (!arguments.empty()) {
            record.options["jvmArguments"] = arguments;
            record.save();
        }
    } catch (...) {
        // The record and folder are this import's own: nothing of a failed import stays.
        try {
            // Has its own handler so that a failure here neither hides the original error nor
            // keeps the folder from being deleted. The error code passed to remove_all serves the
            // same end, and the final throw passes on the first exception.
            Versions::instance().remove(record.version_id);
        } catch (const std::exception& error) {
            Logger::error("Could not drop the record of a failed import: " + std::string(error.what()));
        }
        stdfs::remove_all(game_dir, ec);
        throw;
    }
    Logger::info("Imported instance " + name + ": " + std::to_string(imported.files) + " files");
    return imported;
}

}  // namespace quelt
