/*
 * Decides which kinds the install and copy dialogs offer, whether a new name can be used, and
 * which record a copy is stored as. new_name_problem turns a name into a folder key and checks it
 * against the shared folders and the records passed in; name_problem_text then puts its answer
 * into words. copy_record_data builds the stored members and takes the client and launch id from
 * copy_client_and_loader. Nothing is kept between calls, so an answer holds only for the records
 * it was given.
 */
#include "engine/views/version_dialog_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text/text.h"
#include "engine/settings/util_service.h"
#include "gamelib/launch_id.h"
#include "gamelib/mod_loader.h"

namespace quelt {

namespace {

// Empty parts are kept: "a--b" gives "a", "" and "b", and an empty text gives one empty part. For
// the last part `at` is npos, and substr cuts the oversized count at the end of the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The first folder of a record's game folder when it lies directly in the game folder by a
// relative path ("copy" for "copy" or "copy/sub"); absolute paths are the catalogue's business.
std::optional<std::string> relative_top_folder(const Version& record) {
    if (!record.path || record.path->empty()) return std::nullopt;
    const std::filesystem::path path(*record.path);
    if (path.is_absolute()) return std::nullopt;
    // Normalising comes first so that "copy/../other" answers "other", the folder the path ends
    // in, and "./copy" answers "copy". The part is lowercased because it is compared with a folder
    // key.
    for (const auto& part : path.lexically_normal()) {
        const std::string text = part.string();
        if (text.empty() || text == ".") continue;
        return ascii_lower(text);
    }
    return std::nullopt;
}

}  // namespace

std::vector<TypeOption> type_options(const std::vector<TypeOption>& loaders, VersionDialog dialog) {
    std::vector<std::string> left_out = {"modrinth", "curseforge"};
    if (dialog == VersionDialog::Copy) left_out.push_back("queltcraft");
    std::vector<TypeOption> offered;
    for (const auto& loader : loaders) {
        if (std::find(left_out.begin(), left_out.end(), loader.id) != left_out.end()) continue;
        // The first entry with an id wins, together with its display name.
        const bool seen = std::any_of(offered.begin(), offered.end(), [&](const auto& o) { return o.id == loader.id; });
        if (!seen) offered.push_back(loader);
    }
    // A new player most often wants the plain game: the install dialog starts on it.
    if (dialog == VersionDialog::Install) {
        // The partition is stable, so the other kinds keep their order: forge, minecraft, fabric
        // becomes minecraft, forge, fabric.
        std::stable_partition(offered.begin(), offered.end(), [](const TypeOption& o) { return o.id == "minecraft"; });
    }
    return offered;
}

bool is_shared_folder_name(const std::string& key) {
    static constexpr std::array<const char*, 9> SHARED = {"assets",  "bin",     "games",    "libraries", "logs",
                                                          "natives", "runtime", "versions", "resources"};
    // SHARED is written in lowercase, so "Assets" must be lowered to match; on a file system that
    // ignores case it is the same folder.
    const std::string lowered = ascii_lower(key);
    return std::any_of(SHARED.begin(), SHARED.end(), [&](const char* name) { return lowered == name; });
}

std::optional<NameProblem> new_name_problem(const std::string& name, const std::vector<Version>& records) {
    if (trim_whitespace(name).empty()) return NameProblem{"fill_all_fields", {}};
    // Exact names are compared over all records before any key is, so a reused name is reported as
    // such even when an earlier record already holds its key.
    for (const auto& record : records) {
        if (record.name == name) return NameProblem{"version_exists", record.name};
    }
    const std::string key = UtilService::normalize_string(name);
    if (is_shared_folder_name(key)) return NameProblem{"version_name_unavailable", {}, key};
    for (const auto& record : records) {
        // A record without a relative folder gives no value here, which never equals a key, so
        // only its version_id can match.
        if (record.version_id == key || relative_top_folder(record) == key) {
            return NameProblem{"version_key_taken", record.name, key};
        }
    }
    return std::nullopt;
}

std::string name_problem_text(const TextLookup& texts, const NameProblem& problem, const std::string& name) {
    // All three placeholders are passed whatever the problem is; those it does not set are empty
    // texts.
    return texts.trans(problem.key, {{"name", name}, {"key", problem.folder_key}, {"existing", problem.existing_name}});
}

std::pair<std::string, std::string> copy_client_and_loader(const Version& source, const std::string& type) {
    if (!source.is_queltcraft()) {
        // A source without a launch version gets its client in that place: client "minecraft" with
        // no loader gives "minecraft" twice.
        const std::string client = source.client.value_or("");
        return {client, source.loader && !source.loader->empty() ? *source.loader : client};
    }
    const std::string kind = ascii_lower(type);
    const std::string loader = source.loader.value_or("");
    const std::string loader_version = source.loader_version.value_or("");
    const std::string game_version = source.version.value_or("");
    std::string launch_id = type;
    const auto mod_loaders = gamelib::list_mod_loaders();
    const bool known_kind = kind == "minecraft" || std::find(mod_loaders.begin(), mod_loaders.end(), kind) != mod_loaders.end();
    // The launch id is built anew only for a known kind whose source loader has at least three
    // parts between dashes. With type "forge", "1.20.1-forge-47.2.0" qualifies; "fabric-0.15" has
    // two parts, so the launch id stays `type` exactly as passed.
    if (known_kind && loader.find('-') != std::string::npos && split(loader, '-').size() >= 3)
        launch_id = gamelib::launch_version_id(kind, game_version, loader_version);
    std::string client = kind;
    // Type "FORGE" was lowered above and becomes client "Forge". The cast matters because toupper
    // is undefined for negative char values.
    if (!client.empty()) client[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(client[0])));
    return {client, launch_id};
}

json copy_record_data(const Version& source, const std::string& name, const std::string& type, const std::string& folder) {
    const auto [client, loader] = copy_client_and_loader(source, type);
    const bool pack = source.is_queltcraft();
    // Absent values are stored as null rather than left out, so the record has the same members
    // whatever the source holds. A pack source's force_update is not carried over, and options
    // that are not an object become an empty one.
    return json{
        {"name", name},
        {"version", source.version ? json(*source.version) : json(nullptr)},
        {"client", client},
        {"loader", loader},
        {"loader_version", source.loader_version ? json(*source.loader_version) : json(nullptr)},
        {"force_update", pack ? false : source.force_update},
        {"options", source.options.is_object() ? source.options : json::object()},
        {"image", source.image ? json(*source.image) : json(nullptr)},
        {"path", folder},
    };
}

}  // namespace quelt
