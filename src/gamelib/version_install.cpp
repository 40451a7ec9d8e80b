#include "gamelib/version_install.h"

#include <map>
#include <optional>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "gamelib/assets.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"
#include "gamelib/libraries.h"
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
    chain.resolved = resolve_version_with(
        [&](const std::string& member) {
            auto found = documents.find(member);
            return found != documents.end() ? found->second : read_version_json(tree, member);
        },
        id);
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

}  // namespace

void install_version(const std::string& id, const GameTree& tree, const Platform& platform,
                     const InstallCallbacks& callbacks) {
    callbacks.status("Installing " + id);
    const auto chain = ensure_version_chain(id, tree, callbacks);
    const auto& resolved = chain.resolved;
    const json& version = resolved.merged;

    std::vector<http::DownloadItem> items;
    // Each version of the chain that publishes a client jar gets it in its own folder.
    for (const auto& member : resolved.chain) {
        json own = readable_json(tree.version_json(member))
                       .value_or(readable_json(tree.version_json_pending(member)).value_or(json::object()));
        json client = own.value("downloads", json::object()).value("client", json());
        if (client.is_object()) items.push_back(download_item(remote_of(client), tree.version_jar(member)));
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
        items.push_back(download_item(file, library_destination(tree, file)));
    }
    for (const auto& native : libraries.natives)
        items.push_back(download_item(native.file, library_destination(tree, native.file)));

    const json& index_entry = member_or_null(version, "assetIndex");
    std::string index_id;
    if (index_entry.is_object()) {
        index_id =
            safe_file_id(text_member(index_entry, "id", text_member(version, "assets")), "asset index");
        items.push_back(download_item(remote_of(index_entry), tree.asset_index(index_id)));
    }
    const json& log_file =
        member_or_null(member_or_null(member_or_null(version, "logging"), "client"), "file");
    if (log_file.is_object())
        items.push_back(download_item(
            remote_of(log_file), tree.log_config(safe_file_id(text_member(log_file, "id"), "log config"))));
    run_file_batch("Download " + id, items, callbacks);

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

    if (!index_id.empty()) {
        auto index = parse_json_object(fs::read_file(tree.asset_index(index_id)).value_or(""));
        if (!index) throw GameLibError("The asset index " + index_id + " is not valid JSON");
        run_file_batch("Download Assets", asset_object_items(tree, *index, endpoints().mojang_resources), callbacks);
        if (asset_layout_of(*index) != AssetLayout::Objects)
            copy_assets_by_name(tree, *index, tree.virtual_assets(index_id));
    }

    if (!libraries.natives.empty()) {
        callbacks.status("Install natives");
        callbacks.max(static_cast<int64_t>(libraries.natives.size()));
        int64_t done = 0;
        for (const auto& native : libraries.natives) {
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
    promote_pending_jsons(tree, chain.pending);
    callbacks.status("Installation complete");
}

}  // namespace quelt::gamelib
