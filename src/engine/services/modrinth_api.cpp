/*
 * Turns catalogue questions into HTTP requests and hands the answers back as JSON. Look-ups build
 * a path from encoded ids and go through fetch_json, or through fetch_list where the answer must
 * be an array; the hash look-up posts its own request with the same retry and error translation.
 * Downloads take a full address instead and go through download_to, with whatever digests are
 * known. Transport errors are rethrown as ModrinthError, so callers need not know the HTTP layer's
 * own types.
 */
#include "engine/services/modrinth_api.h"

#include "base/endpoints.h"
#include "base/errors/retry.h"
#include "base/http/download_file.h"
#include "base/http/http_client.h"

namespace quelt {

namespace {

// Ids are encoded before they are joined into a path, so that a character with a meaning in URLs
// is read as part of the id and not as a further piece of the address.
std::string segment(const std::string& text) { return http::url_encode(text); }

// Only a failure of category Status has an HTTP status to pass on; a failure of another category
// gives 0, the value ModrinthError uses for "no status".
long refused_status(const http::HttpError& error) {
    return error.category() == http::Category::Status ? error.status() : 0;
}

std::string json_list_text(const std::vector<std::string>& values) { return json(values).dump(); }

// The address is built once, before the first attempt, so every retry goes to the same server even
// if the endpoints change meanwhile. The error keeps the transport failure's own kind, so
// ModrinthError does not derive one from the status.
json fetch_json(const std::string& path, const http::Pairs& query = {}) {
    const std::string url = ModrinthAPI::BASE_URL() + path;
    try {
        return with_retry(METADATA_RETRY, [&] { return http::get(url, {.query = query}).json_body(); });
    } catch (const http::HttpError& error) {
        throw ModrinthError("Modrinth request " + url + " failed: " + error.what(), refused_status(error), error.kind());
    }
}

// The shape is checked after the retries are over, so a wrong shape is not asked for again. The
// error has status 0 and no kind, which ModrinthError turns into bad_data.
json fetch_list(const std::string& path, const http::Pairs& query = {}) {
    json answer = fetch_json(path, query);
    if (!answer.is_array()) throw ModrinthError("Modrinth answered " + path + " with something that is not a list");
    return answer;
}

// A missing, non-text or empty digest gives no value, which means the download is not checked with
// that algorithm. An empty text must not get through as an expected digest, since no file could
// match it.
std::optional<std::string> hash_of(const json& file, const char* algorithm) {
    if (!file.contains("hashes") || !file["hashes"].is_object()) return std::nullopt;
    // The null default covers a missing key, so one is_string() test below handles both absence
    // and a wrong type.
    const json& value = file["hashes"].value(algorithm, json());
    if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    return value.get<std::string>();
}

// The file only takes its place once it has arrived whole and matches the digests the API gave,
// so a broken transfer never leaves half an archive where a later step would trust it.
std::filesystem::path download_to(const std::string& url, const std::filesystem::path& target,
                                  const std::optional<std::string>& sha1, const std::optional<std::string>& sha512) {
    try {
        http::download_to_file(url, target, {.expected_sha1 = sha1, .expected_sha512 = sha512});
    } catch (const http::DownloadError& error) {
        // The status is 0 whatever the cause; callers tell failed downloads apart by the kind.
        throw ModrinthError("Download of " + url + " failed: " + error.cause(), 0, error.kind());
    }
    return target;
}

}  // namespace

std::string ModrinthAPI::BASE_URL() { return endpoints().modrinth_api; }

// Offset and limit are sent as given, without a range check. Offset 40 with limit 20 asks for the
// hits after the first 40, which is the third page of 20.
json ModrinthAPI::search_modpacks(const std::string& query, int offset, int limit) {
    return fetch_json("/search", {{"query", query},
                                  {"facets", MODPACK_FACETS},
                                  {"index", "relevance"},
                                  {"offset", std::to_string(offset)},
                                  {"limit", std::to_string(limit)}});
}

// Asks the same address as get_mod and does not look at the project type, so the caller must check
// it where it matters.
json ModrinthAPI::get_modpack(const std::string& modpack_id) { return fetch_json("/project/" + segment(modpack_id)); }

json ModrinthAPI::get_latest_version(const std::string& modpack_id) {
    // get_versions has already refused anything but an array, so only emptiness is left to test
    // before front(), which needs at least one element.
    json versions = get_versions(modpack_id);
    return versions.empty() ? json(nullptr) : versions.front();
}

json ModrinthAPI::get_version(const std::string& modpack_id, const std::string& version_id) {
    return fetch_json("/project/" + segment(modpack_id) + "/version/" + segment(version_id));
}

json ModrinthAPI::get_versions(const std::string& modpack_id) {
    return fetch_list("/project/" + segment(modpack_id) + "/version");
}

std::filesystem::path ModrinthAPI::download_mrpack(const json& version, const std::filesystem::path& download_path) {
    // The key must be known to exist before the const operator[] below, which does not insert a
    // missing member and has undefined behaviour without one.
    if (!version.is_object() || !version.contains("files"))
        throw ModrinthError("The 'version' object does not contain 'files'. Check the version structure.");
    const json& files = version["files"];
    if (files.is_array()) {
        // The first name with the right ending decides: if that file has no address the call
        // throws and does not try a later one. The comparison is case-sensitive. The name only
        // selects the file; the place on disk comes from download_path alone.
        for (const auto& file : files) {
            if (!file.is_object()) continue;
            // A missing or non-text name becomes empty and so fails the ending test below.
            const auto name = file.value("filename", json()).is_string() ? file["filename"].get<std::string>() : "";
            if (!name.ends_with(".mrpack")) continue;
            if (!file.contains("url") || !file["url"].is_string())
                throw ModrinthError("The modpack file " + name + " has no download address");
            return download_to(file["url"].get<std::string>(), download_path, hash_of(file, "sha1"),
                               hash_of(file, "sha512"));
        }
    }
    // Also reached when "files" is there but is not an array.
    throw ModrinthError("No .mrpack file found in the latest version.");
}

json ModrinthAPI::search_mods(const std::string& query, const std::optional<std::string>& facets, int offset,
                              int limit) {
    http::Pairs params = {{"query", query}, {"index", "relevance"}};
    params.emplace_back("offset", std::to_string(offset));
    params.emplace_back("limit", std::to_string(limit));
    // Only an absent value leaves the parameter out; an empty text that was given is still sent.
    if (facets) params.emplace_back("facets", *facets);
    return fetch_json("/search", params);
}

json ModrinthAPI::get_mod(const std::string& mod_id) { return fetch_json("/project/" + segment(mod_id)); }

json ModrinthAPI::get_version_by_id(const std::string& version_id) {
    return fetch_json("/version/" + segment(version_id));
}

std::string ModrinthAPI::mod_facets(const std::optional<std::string>& loader,
                                    const std::optional<std::string>& game_version) {
    // Groups in the outer array must all hold, while entries within one group are alternatives, so
    // each condition gets a group of its own. Loader "fabric" with game version "1.20.1" gives
    // [["project_type:mod"],["categories:fabric"],["versions:1.20.1"]].
    json groups = json::array({json::array({"project_type:mod"})});
    if (loader && !loader->empty()) groups.push_back(json::array({"categories:" + *loader}));
    if (game_version && !game_version->empty()) groups.push_back(json::array({"versions:" + *game_version}));
    return groups.dump();
}

json ModrinthAPI::get_mod_versions(const std::string& mod_id, const std::vector<std::string>& game_versions,
                                   const std::vector<std::string>& loaders) {
    // With both lists empty no parameter is added and the request equals the one get_versions
    // makes.
    http::Pairs params;
    if (!game_versions.empty()) params.emplace_back("game_versions", json_list_text(game_versions));
    if (!loaders.empty()) params.emplace_back("loaders", json_list_text(loaders));
    return fetch_list("/project/" + segment(mod_id) + "/version", params);
}

json ModrinthAPI::get_versions_from_hashes(const std::vector<std::string>& hashes, const std::string& algorithm) {
    const std::string url = BASE_URL() + "/version_files";
    json answer;
    try {
        answer = with_retry(METADATA_RETRY, [&] {
            // Each inner pair begins with a text, so the braces build a JSON object such as
            // {"hashes":["…"],"algorithm":"sha1"}, not an array of arrays.
            return http::post_json(url, {{"hashes", hashes}, {"algorithm", algorithm}}).json_body();
        });
    } catch (const http::HttpError& error) {
        throw ModrinthError("Modrinth request " + url + " failed: " + error.what(), refused_status(error), error.kind());
    }
    // Callers look versions up by hash, which needs an object; an array is refused here.
    if (!answer.is_object()) throw ModrinthError("Modrinth answered /version_files with something that is not an object");
    return answer;
}

std::filesystem::path ModrinthAPI::download_mod_file(const std::string& file_url,
                                                     const std::filesystem::path& download_path,
                                                     const std::optional<std::string>& sha1,
                                                     const std::optional<std::string>& sha512) {
    // The address is used as given and is not joined to BASE_URL().
    return download_to(file_url, download_path, sha1, sha512);
}

}  // namespace quelt
