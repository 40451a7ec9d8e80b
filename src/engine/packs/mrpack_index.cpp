/*
 * Reads a Modrinth index out of a pack archive and turns it into typed data, or throws
 * MrpackError. The archive text is parsed to JSON, then the game version, loader and descriptive
 * fields are taken, and finally each file entry is checked by itself. Refused entries are gathered
 * first and then fail the index as a whole, so a caller never gets a partial file list. Two small
 * mappings at the end turn index loader ids into loader keys and launch version ids.
 */
#include "engine/packs/mrpack_index.h"

#include <variant>

#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "engine/packs/archive_member.h"
#include "base/text/text.h"
#include "gamelib/launch_id.h"

namespace quelt::packs {

namespace {

// Gives a shared null for an absent key or a non-object. The reference otherwise points into
// `object`, which has to stay alive while it is used.
const json& member(const json& object, const char* key) {
    static const json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}

// Values of another type count as missing; they are not converted to text.
std::string text_or_empty(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// One file entry, or why it cannot be installed.
std::variant<MrpackFile, std::string> read_file_entry(const json& entry) {
    if (!entry.is_object()) return std::string("an entry that is not an object: " + entry.dump());
    const json& path = member(entry, "path");
    if (!path.is_string()) return std::string("an entry without a path: " + entry.dump());
    MrpackFile file;
    file.path = path.get<std::string>();
    // The path is checked before the rest of the entry is read, and the reason found becomes part
    // of the refusal.
    if (auto reason = fs::unsafe_reason(file.path)) return file.path + " (unsafe path: " + *reason + ")";
    // Blank and non-text addresses are dropped quietly; an entry left with no address is not
    // refused here.
    if (const json& downloads = member(entry, "downloads"); downloads.is_array())
        for (const auto& url : downloads)
            if (url.is_string() && !url.get<std::string>().empty()) file.downloads.push_back(url.get<std::string>());
    // Digests are lower-cased because the downloader compares them exactly: "AB12" is stored as
    // "ab12". The algorithm names keep their case.
    if (const json& hashes = member(entry, "hashes"); hashes.is_object())
        for (const auto& item : hashes.items())
            if (item.value().is_string()) file.hashes[item.key()] = ascii_lower(item.value().get<std::string>());
    // Without a digest a swapped or damaged file would be installed unnoticed.
    if (!file.sha1()) return file.path + " (no sha1 hash)";
    // A negative, fractional or non-numeric size leaves `file_size` unset, which means unknown,
    // and does not refuse the entry.
    if (const json& size = member(entry, "fileSize"); size.is_number_unsigned() || (size.is_number_integer() && size.get<std::int64_t>() >= 0))
        file.file_size = size.get<std::uint64_t>();
    file.env = member(entry, "env");
    return file;
}

}  // namespace

// An empty digest counts as none, which makes read_file_entry refuse the entry.
std::optional<std::string> MrpackFile::sha1() const {
    auto found = hashes.find("sha1");
    if (found == hashes.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

// Only the exact text "unsupported" excludes a file. A missing `env`, a missing `client` or
// another value such as "optional" lets it install.
bool MrpackFile::installs_on_client() const {
    return !(env.is_object() && env.contains("client") && env["client"] == "unsupported");
}

MrpackIndex parse_mrpack_index(const json& index) {
    if (!index.is_object()) throw MrpackError(std::string(MRPACK_INDEX_NAME) + " is not a JSON object");
    const json& dependencies = member(index, "dependencies");
    if (!dependencies.is_object()) throw MrpackError(std::string(MRPACK_INDEX_NAME) + " has no 'dependencies' object");
    MrpackIndex result;
    result.minecraft = text_or_empty(member(dependencies, "minecraft"));
    if (result.minecraft.empty())
        throw MrpackError(std::string(MRPACK_INDEX_NAME) + " names no Minecraft version in 'dependencies'");
    // The first id in preference order wins, whatever the order in the index: with both
    // "fabric-loader" and "forge" present, "forge" is taken. With none present, `loader_id` stays
    // unset.
    for (const auto& loader : MRPACK_LOADER_IDS) {
        if (!dependencies.contains(loader)) continue;
        result.loader_id = loader;
        result.loader_version = text_or_empty(dependencies[loader]);
        break;
    }
    // Anything but an integer leaves the format version at 0.
    if (const json& format = member(index, "formatVersion"); format.is_number_integer())
        result.format_version = format.get<int>();
    result.game = text_or_empty(member(index, "game"));
    result.version_id = text_or_empty(member(index, "versionId"));
    result.name = text_or_empty(member(index, "name"));

    const json& files = member(index, "files");
    if (!files.is_null() && !files.is_array()) throw MrpackError(std::string(MRPACK_INDEX_NAME) + " has a 'files' member that is not a list");
    // Collected instead of thrown one by one, so that a single message can cover several bad
    // entries.
    std::vector<std::string> refused;
    if (files.is_array()) {
        for (const auto& entry : files) {
            auto read = read_file_entry(entry);
            if (auto* file = std::get_if<MrpackFile>(&read)) result.files.push_back(std::move(*file));
            else refused.push_back(std::get<std::string>(read));
        }
    }
    if (!refused.empty()) {
        std::string message = std::string(MRPACK_INDEX_NAME) + " lists " + std::to_string(refused.size()) +
                              " file entries that cannot be installed: ";
        // The count above is the full one while the list stops at five: with 7 refused entries the
        // message says 7 and describes the first 5.
        for (size_t i = 0; i < refused.size() && i < 5; ++i) message += (i ? "; " : "") + refused[i];
        throw MrpackError(message);
    }
    return result;
}

MrpackIndex read_mrpack_index(const std::filesystem::path& archive) {
    std::string text;
    try {
        text = read_archive_member(archive, MRPACK_INDEX_NAME);
    } catch (const fs::ZipError& error) {
        throw MrpackError(std::string("Cannot read ") + MRPACK_INDEX_NAME + " of the modpack: " + error.what());
    }
    // Runs outside the try block, which only translates archive errors; parse_mrpack_index throws
    // MrpackError itself.
    auto index = parse_json(text);
    if (!index) throw MrpackError(std::string(MRPACK_INDEX_NAME) + " of the modpack is not valid JSON");
    return parse_mrpack_index(*index);
}

std::optional<std::string> loader_key_for_index_loader(const std::string& loader_id) {
    if (loader_id == "fabric-loader") return "fabric";
    if (loader_id == "quilt-loader") return "quilt";
    if (loader_id == "forge") return "forge";
    if (loader_id == "neoforge") return "neoforge";
    return std::nullopt;
}

// An id without a loader key is passed on as an empty key. All three arguments are strings, so the
// compiler will not notice a swap: the game version comes before the loader version, both here and
// in the call.
std::string build_launch_version(const std::string& loader_id, const std::string& game_version,
                                 const std::string& loader_version) {
    return gamelib::launch_version_id(loader_key_for_index_loader(loader_id).value_or(""), game_version, loader_version);
}

}  // namespace quelt::packs
