/*
 * Fetches the published version list, retrying as METADATA_RETRY says, and finds one id in it to
 * download that version's JSON as a batch of one file. The list is requested anew for each
 * download, and an HttpError from fetching it leaves as a GameLibError of the same kind.
 */
#include "gamelib/version_manifest.h"

#include "base/endpoints.h"
#include "base/errors/retry.h"
#include "base/http/http_client.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"

namespace quelt::gamelib {

json fetch_version_list() {
    std::string url = endpoints().version_manifest;
    try {
        auto body = with_retry(METADATA_RETRY, [&] { return http::get(url).json_body(); });
        // The order matters: indexing a non-object throws, and indexing a missing key would add a
        // null entry.
        if (!body.is_object() || !body.contains("versions") || !body["versions"].is_array())
            throw GameLibError("The version list at " + url + " has no versions");
        return body["versions"];
    } catch (const http::HttpError& error) {
        throw GameLibError("Could not fetch the version list from " + url + ": " + error.what(), error.kind());
    }
}

void download_version_json(const GameTree& tree, const std::string& id, const InstallCallbacks& callbacks) {
    // Checked before the id becomes part of a path.
    if (!is_safe_version_id(id)) throw GameLibError("Invalid version id: '" + id + "'");
    for (const auto& entry : fetch_version_list()) {
        if (!entry.is_object() || entry.value("id", std::string()) != id) continue;
        RemoteFile file{"", entry.value("url", std::string()), entry.value("sha1", std::string()), -1};
        run_file_batch("Download " + id + " version JSON", {download_item(file, tree.version_json_pending(id))}, callbacks);
        return;
    }
    throw GameLibError("Version " + id + " was not found in the version list", ErrorKind::refused);
}

}  // namespace quelt::gamelib
