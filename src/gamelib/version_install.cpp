#include "gamelib/version_install.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "gamelib/assets.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"
#include "gamelib/libraries.h"
#include "gamelib/runtime_install.h"
#include "gamelib/version_json.h"
#include "gamelib/version_manifest.h"

namespace quelt::gamelib {

namespace {

RemoteFile remote_of(const json& download) {
    return {"", text_member(download, "url"), text_member(download, "sha1"),
            integer_member(download, "size").value_or(-1)};
}

struct VersionChain {
    ResolvedVersion resolved;
    std::vector<std::string> pending;  // members whose JSON waits in its pending place
    std::function<json(const std::string&)> read;  // a member's JSON, pending or in place
};

std::optional<json> readable_json(const std::filesystem::path& file) {
    auto text = fs::read_file(file);
    return text ? parse_json_object(*text) : std::nullopt;
}

// The version and each parent. A JSON in its place marks a complete install and is used as it is;
// any other member's JSON is taken from its pending place (a mod loader's installer writes it
// there, an interrupted install left it) or fetched there.
VersionChain ensure_version_chain(const std::string& id, const GameTree& tree, const InstallCallbacks& callbacks) {
    VersionChain chain;
    std::map<std::string, json> documents;
    std::string next = id;
    for (size_t depth = 0; !next.empty() && depth < 16 && !documents.count(next); ++depth) {
        if (!is_safe_version_id(next)) throw GameLibError("Invalid version id: '" + next + "'");
        auto document = readable_json(tree.version_json(next));
        if (!document) {
            document = readable_json(tree.version_json_pending(next));
            if (!document) {
                download_version_json(tree, next, callbacks);
                document = readable_json(tree.version_json_pending(next));
                if (!document) throw GameLibError("Version JSON of " + next + " is not valid JSON");
            }
            chain.pending.push_back(next);
        }
        documents[next] = *document;
        next = text_member(*document, "inheritsFrom");
    }
    chain.read = [documents, tree](const std::string& member) {
        auto found = documents.find(member);
        return found != documents.end() ? found->second : read_version_json(tree, member);
    };
    chain.resolved = resolve_version_with(chain.read, id);
    return chain;
}

// Parents first, the launched version last: each JSON in place names a complete version.
void promote_pending_jsons(const GameTree& tree, const std::vector<std::string>& pending) {
    for (auto member = pending.rbegin(); member != pending.rend(); ++member)
        std::filesystem::rename(tree.version_json_pending(*member), tree.version_json(*member));
}

std::filesystem::path library_destination(const GameTree& tree, const RemoteFile& file) {
    auto path = fs::confined_path(tree.libraries(), file.path);
    if (!path) throw GameLibError("Library path leaves the libraries folder: " + file.path);
    return *path;
}

std::string safe_file_id(const std::string& id, const char* what) {
    if (!is_safe_version_id(id)) throw GameLibError(std::string("Invalid ") + what + " name: '" + id + "'");
    return id;
}

// Unpacks a version's native archives into its own natives folder.
void unpack_natives(const GameTree& tree, const std::string& id, const std::vector<NativeArchive>& natives,
                    const InstallCallbacks& callbacks) {
    callbacks.status("Install natives");
    callbacks.max(static_cast<int64_t>(natives.size()));
    int64_t done = 0;
    for (const auto& native : natives) {
        fs::ExtractOptions options;
        options.exclude_prefixes = native.exclude;
        try {
            fs::extract_zip(library_destination(tree, native.file), tree.natives(id), options);
        } catch (const fs::ZipError& error) {
            throw GameLibError(std::string("Could not unpack natives: ") + error.what());
        }
        callbacks.progress(++done);
    }
}

// The files of one install, each destination once: a parent installed with its child shares
// most of them.
class InstallFiles {
public:
    explicit InstallFiles(FileQueue& queue) : queue_(queue) {}
    void add(const RemoteFile& file, const std::filesystem::path& destination) {
        if (destinations_.insert(destination).second) queue_.add(download_item(file, destination));
    }

private:
    FileQueue& queue_;
    std::set<std::filesystem::path> destinations_;
};

}  // namespace

void install_version(const std::string& id, const GameTree& tree, const Platform& platform,
                     const InstallCallbacks& callbacks, bool with_runtime) {
    callbacks.status("Installing " + id);
    const auto chain = ensure_version_chain(id, tree, callbacks);
    const auto& resolved = chain.resolved;
    const json& version = resolved.merged;

    // Filled while the download runs (by its actions and feeds), so they outlive it.
    const json& index_entry = member_or_null(version, "assetIndex");
    std::string index_id;
    std::optional<json> index;
    std::optional<RuntimeJob> runtime;
    const std::string component = text_member(member_or_null(version, "javaVersion"), "component");

    // Everything the version needs goes through one running download, so the connections and
    // the transfers in flight carry on from one kind of file to the next.
    FileQueue downloads("Download " + id, callbacks);
    InstallFiles files(downloads);

    // The asset index first: its objects are the bulk of the install and join once it is in.
    if (index_entry.is_object()) {
        index_id =
            safe_file_id(text_member(index_entry, "id", text_member(version, "assets")), "asset index");
        const size_t at = downloads.add(download_item(remote_of(index_entry), tree.asset_index(index_id)));
        downloads.when_ready(at, [&] {
            index = parse_json_object(fs::read_file(tree.asset_index(index_id)).value_or(""));
            if (!index) throw GameLibError("The asset index " + index_id + " is not valid JSON");
            downloads.status("Download Assets");
            downloads.add(asset_object_items(tree, *index, endpoints().mojang_resources));
        });
    }
    // The runtime's list and manifest are two more round trips: they run beside the transfers.
    if (with_runtime && !component.empty() && !runtime_executable(component, tree, platform)) {
        downloads.feed([&](FileQueue& queue) {
            runtime = prepare_runtime(component, tree, platform);
            queue.add(runtime->plan.items);
        });
    }

    // Each version of the chain that publishes a client jar gets it in its own folder; each one
    // installed now gets its natives too.
    std::map<std::string, std::vector<NativeArchive>> natives;
    for (const auto& member : resolved.chain) {
        json own = chain.read(member);
        json client = own.value("downloads", json::object()).value("client", json());
        if (client.is_object()) files.add(remote_of(client), tree.version_jar(member));
        const bool pending = std::find(chain.pending.begin(), chain.pending.end(), member) != chain.pending.end();
        if (member != id && !pending) continue;
        const json merged = member == id ? version : resolve_version_with(chain.read, member).merged;
        natives[member] =
            select_libraries(member_or_null(merged, "libraries"), platform, endpoints().mojang_libraries).natives;
        for (const auto& native : natives[member]) files.add(native.file, library_destination(tree, native.file));
    }
    auto libraries =
        select_libraries(member_or_null(version, "libraries"), platform, endpoints().mojang_libraries);
    for (const auto& file : libraries.classpath) {
        if (file.url.empty()) {
            // Built locally by a loader's installer; nothing to fetch, but it must be there.
            if (!std::filesystem::exists(library_destination(tree, file)))
                throw GameLibError("Library " + file.path + " has no download address and is missing");
            continue;
        }
        files.add(file, library_destination(tree, file));
    }
    const json& log_file =
        member_or_null(member_or_null(member_or_null(version, "logging"), "client"), "file");
    if (log_file.is_object())
        files.add(remote_of(log_file), tree.log_config(safe_file_id(text_member(log_file, "id"), "log config")));
    downloads.run();

    // A version that inherits its jar from a parent still needs one in its own folder.
    if (!std::filesystem::exists(tree.version_jar(id))) {
        for (const auto& member : resolved.chain) {
            if (!std::filesystem::exists(tree.version_jar(member))) continue;
            auto temporary = fs::temporary_sibling(tree.version_jar(id));
            std::filesystem::copy_file(tree.version_jar(member), temporary);
            std::filesystem::rename(temporary, tree.version_jar(id));
            break;
        }
    }
    if (index && asset_layout_of(*index) != AssetLayout::Objects)
        copy_assets_by_name(tree, *index, tree.virtual_assets(index_id));
    for (const auto& [member, archives] : natives)
        if (!archives.empty()) unpack_natives(tree, member, archives, callbacks);
    if (runtime) finish_runtime(*runtime);
    promote_pending_jsons(tree, chain.pending);
    callbacks.status("Installation complete");
}

}  // namespace quelt::gamelib
