/*
 * Fetches pack lists and file lists from the pack server, then brings single records to disk. Both
 * lists pass through caches shared by all instances: look under the lock, fetch without it, store
 * under it again. Files go through download_file, which settles the name and the place before it
 * sends a request; download_and_extract_zip builds on it and unpacks the result. Trouble with the
 * server is logged and becomes an empty or false result, while a failure to write locally is
 * thrown.
 */
#include "engine/services/queltcraft_api.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "base/endpoints.h"
#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "base/errors/retry.h"
#include "base/http/download_batch.h"
#include "base/http/download_file.h"
#include "base/http/http_client.h"
#include "base/log/logger.h"

namespace quelt {

namespace {

using Clock = std::chrono::steady_clock;

// `fetched` is the time read before the request was sent, so an entry's age includes the time the
// answer took.
struct CachedList {
    json value;
    Clock::time_point fetched;
};

// Class-wide caches. Fetches happen outside the lock: two callers may fetch the same list at
// once, and the last one to finish stays cached.
struct Caches {
    // Guards both maps and the clock. It is not recursive, so now() and store(), which lock it
    // themselves, must not be called while it is held.
    std::mutex mutex;
    std::map<std::string, CachedList> pack_lists;  // by server address
    std::map<std::string, CachedList> file_lists;  // by server address + "\n" + pack id
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };
};

Caches& caches() {
    static Caches instance;
    return instance;
}

// The clock runs under the lock, so a replacement clock must not call back into reset_caches() or
// set_clock_for_tests().
Clock::time_point now() {
    std::lock_guard lock(caches().mutex);
    return caches().clock();
}

// Takes no lock: the caller must hold the mutex. It returns a copy, which stays valid after the
// lock is released and the entry is replaced.
std::optional<json> fresh(std::map<std::string, CachedList>& cache, const std::string& key, double ttl,
                          Clock::time_point at) {
    auto found = cache.find(key);
    if (found == cache.end()) return std::nullopt;
    // An entry whose age equals the limit is already old: with 300 seconds, 299.9 is served and
    // 300 is fetched anew. Old entries stay in the map until they are overwritten or the caches
    // are reset.
    if (std::chrono::duration<double>(at - found->second.fetched).count() >= ttl) return std::nullopt;
    return found->second.value;
}

void store(std::map<std::string, CachedList>& cache, const std::string& key, json value, Clock::time_point at) {
    std::lock_guard lock(caches().mutex);
    cache[key] = {std::move(value), at};
}

// Lets a field be used as text whatever its type: null becomes empty and the number 7 becomes "7".
std::string text_of(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

// "/mods/" has its first other character at 1 and its last at 4, so 4 characters from 1 give
// "mods". Inner slashes stay, and a text of slashes alone becomes empty.
std::string trim_slashes(std::string text) {
    const auto first = text.find_first_not_of('/');
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of('/');
    return text.substr(first, last - first + 1);
}

}  // namespace

// The default address is read once, here; an instance keeps it even if the endpoints change later.
QueltCraftAPI::QueltCraftAPI(const TextLookup* texts, Notifier* notifier, std::string base_url)
    : texts_(texts), notifier_(notifier), base_url_(base_url.empty() ? endpoints().pack_server : std::move(base_url)) {}

QueltCraftAPI::QueltCraftAPI(RunContext& run, std::string base_url)
    : QueltCraftAPI(&run.texts(), &run.alert(), std::move(base_url)) {
    // Set in the body because a delegating constructor cannot initialise members itself. The run
    // is kept by pointer and must outlive this object.
    run_ = &run;
}

// Leaves the clock as it is, so a test clock stays in force.
void QueltCraftAPI::reset_caches() {
    std::lock_guard lock(caches().mutex);
    caches().pack_lists.clear();
    caches().file_lists.clear();
}

void QueltCraftAPI::set_clock_for_tests(std::function<Clock::time_point()> clock) {
    std::lock_guard lock(caches().mutex);
    // An empty function puts the real steady clock back.
    caches().clock = clock ? std::move(clock) : [] { return Clock::now(); };
}

json QueltCraftAPI::list_versions() {
    // A run that went on offline asks no server; the list is simply empty.
    if (run_ && run_->is_offline()) return json::array();
    // Read before the lock is taken, since now() locks the same mutex.
    const auto at = now();
    {
        std::lock_guard lock(caches().mutex);
        if (auto cached = fresh(caches().pack_lists, base_url_, PACK_LIST_TTL_SEC, at)) return *cached;
    }
    json packs;
    try {
        packs = with_retry(METADATA_RETRY, [&] {
            return http::get(base_url_ + "api/mods", {.connect_timeout = LIST_TIMEOUT_SEC, .idle_timeout = LIST_TIMEOUT_SEC})
                .json_body();
        });
    } catch (const http::HttpError& error) {
        Logger::error(std::string("Error fetching custom versions: ") + error.what());
        // Returns without storing, so the next call asks the server again and does not wait for an
        // entry to age.
        return json::array();
    }
    // An answer of another shape becomes an empty list and is stored like any other answer.
    if (!packs.is_array()) packs = json::array();
    store(caches().pack_lists, base_url_, packs, at);
    return packs;
}

std::vector<std::string> QueltCraftAPI::get_versions() {
    std::vector<std::string> names;
    for (const auto& pack : list_versions()) {
        // Packs without a usable name are left out, so positions here need not match those in
        // list_versions().
        if (!pack.is_object() || !pack.contains("name") || !pack["name"].is_string()) continue;
        auto name = pack["name"].get<std::string>();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Both identifiers of a pack are tried before the next pack, so an earlier pack matching by ver_id
// wins over a later one matching by name. The empty object also comes back when the list could not
// be fetched, so it does not prove that the pack is gone.
json QueltCraftAPI::get_versions(const std::string& pack_id) {
    for (const auto& pack : list_versions()) {
        if (!pack.is_object()) continue;
        if (pack.contains("name") && pack["name"] == pack_id) return pack;
        const json& client = pack.contains("client") ? pack["client"] : json();
        if (client.is_object() && client.contains("ver_id") && client["ver_id"] == pack_id) return pack;
    }
    return json::object();
}

std::optional<json> QueltCraftAPI::get_version_files(const std::string& pack_id) {
    // The address is part of the key because instances with different servers share the cache; the
    // line break keeps the two parts apart.
    const std::string key = base_url_ + "\n" + pack_id;
    const auto at = now();
    {
        std::lock_guard lock(caches().mutex);
        if (auto cached = fresh(caches().file_lists, key, FILE_LIST_TTL_SEC, at)) return cached;
    }
    json files;
    try {
        files = with_retry(METADATA_RETRY, [&] {
            return http::get(base_url_ + "api/mods/" + http::url_encode(pack_id),
                             {.connect_timeout = LIST_TIMEOUT_SEC, .idle_timeout = LIST_TIMEOUT_SEC})
                .json_body();
        });
    } catch (const http::HttpError& error) {
        Logger::error("Error fetching custom version files for client " + pack_id + ": " + error.what());
        return std::nullopt;
    }
    // Only a list the server really sent may empty a mods folder; anything else counts as "no list".
    if (!files.is_array()) {
        Logger::error("Error fetching custom version files for client " + pack_id + ": the answer is not a list");
        // Returning before store() keeps a wrong answer out of the cache, so the next call asks
        // again.
        return std::nullopt;
    }
    store(caches().file_lists, key, files, at);
    return files;
}

std::optional<std::string> QueltCraftAPI::target_for(const std::filesystem::path& game_dir,
                                                     const json& file_record) const {
    if (!file_record.is_object() || !file_record.contains("name") || !file_record["name"].is_string()) return std::nullopt;
    const json& path = file_record.contains("path") ? file_record["path"] : json();
    // Outer slashes are dropped so that the result is relative: path "/mods/" and name "a.jar"
    // give "mods/a.jar", and without a path just "a.jar". Whether the result stays inside the game
    // directory is for download_file to check.
    std::string folder = path.is_string() ? trim_slashes(path.get<std::string>()) : "";
    return folder.empty() ? file_record["name"].get<std::string>() : folder + "/" + file_record["name"].get<std::string>();
}

void QueltCraftAPI::warn(const std::string& key, const std::string& error) const {
    if (notifier_ == nullptr) return;
    // Without texts the raw key leads the message, as in "download_error: timed out".
    notifier_->show_alert(texts_ ? texts_->trans(key, {{"error", error}}) : key + ": " + error, true);
}

QueltCraftAPI::FileFetch QueltCraftAPI::download_file(const std::filesystem::path& game_dir, const json& file_record,
                                                      const gamelib::InstallCallbacks* callbacks, fs::DigestCache* present) {
    const auto relative = target_for(game_dir, file_record);
    if (!relative) {
        Logger::error("Skipping file record without a name: " + file_record.dump());
        return {false, file_record.dump() + ": no name"};
    }
    const std::string name = file_record["name"].get<std::string>();
    const auto target = fs::confined_path(game_dir, *relative);
    // Both checks must pass before anything is requested. A record refused here is logged but
    // raises no alert.
    if (!target || !fs::resolves_inside(game_dir, *target)) {
        Logger::warning("Skipping file outside the game directory: " + *relative);
        return {false, *relative + ": leads outside the game directory"};
    }
    const std::string url = file_record.contains("download_url") ? text_of(file_record["download_url"]) : "";
    const auto sha1 = file_record_sha1(file_record);
    // Without a SHA-1 in the record a file already in place is fetched again, even when `present`
    // is given. A match returns before any callback has been called.
    if (present && sha1) {
        const http::DownloadItem item{.url = url, .destination = *target, .expected_size = file_record_size(file_record),
                                      .expected_sha1 = sha1};
        if (http::destination_matches(item, true, present)) return {true, {}};
    }

    // The server's Content-Length does not reach us before the body does, so the record's own
    // size stands in for the progress maximum.
    const auto size = file_record_size(file_record);
    // Progress needs a known maximum, so without a size in the record neither the status nor the
    // progress callback is used.
    const bool report = callbacks != nullptr && size;
    if (report) {
        callbacks->max(static_cast<int64_t>(*size));
        callbacks->status(texts_ ? texts_->trans("download_file", {{"name", name}}) : name);
    }
    http::FileDownloadOptions options{.expected_size = size,
                                      .expected_sha1 = sha1,
                                      .post_form = file_record_form(file_record),
                                      .connect_timeout = DOWNLOAD_CONNECT_TIMEOUT_SEC,
                                      .idle_timeout = DOWNLOAD_IDLE_TIMEOUT_SEC};
    if (report)
        options.on_bytes = [&](std::uint64_t received, std::uint64_t) {
            // Never reports beyond the announced maximum: with a recorded size of 1000, 1200
            // received bytes are shown as 1000.
            callbacks->progress(static_cast<int64_t>(std::min<std::uint64_t>(received, *size)));
        };
    try {
        http::download_to_file(url, *target, options);
    } catch (const http::DownloadError& error) {
        static const std::string LOCAL = "Error: ";
        if (error.kind() == ErrorKind::local_io) {
            const std::string& cause = error.cause();
            // Drops a leading "Error: " so that the prefix does not appear in the middle of the
            // sentence: "Error: disk full" ends up as "Could not save a.jar: disk full".
            throw KindedError("Could not save " + name + ": " +
                                  (cause.starts_with(LOCAL) ? cause.substr(LOCAL.size()) : cause),
                              ErrorKind::local_io);
        }
        Logger::error("Error downloading file " + name + ": " + error.cause());
        warn("download_error", error.cause());
        return {false, name + ": " + error.cause()};
    }
    // Brings the display to its maximum whatever the last byte report said.
    if (report) callbacks->progress(static_cast<int64_t>(*size));
    return {true, {}};
}

QueltCraftAPI::FileFetch QueltCraftAPI::download_and_extract_zip(const std::filesystem::path& game_dir,
                                                                 const json& file_record,
                                                                 const gamelib::InstallCallbacks* callbacks) {
    // No digest cache is passed, so an archive is fetched each time, even if one is still there
    // from before.
    auto fetched = download_file(game_dir, file_record, callbacks);
    if (!fetched) return fetched;
    const std::string name = file_record["name"].get<std::string>();
    // Both values can be dereferenced without a test: download_file only succeeds after it has
    // found the name and the confined path for this same record.
    const auto archive = *fs::confined_path(game_dir, *target_for(game_dir, file_record));
    try {
        auto report = fs::extract_zip(archive, game_dir);
        // Skipped members are logged and do not make the call fail; the others count as unpacked.
        for (const auto& skipped : report.skipped)
            Logger::warning("Skipping unsafe archive member " + skipped.name + " of " + name + ": " + skipped.reason);
    } catch (const fs::ZipError& error) {
        Logger::error("Error extracting zip file " + name + ": " + error.what());
        warn("extract_error", error.what());
        return {false, name + ": " + error.what()};
    }
    // Needs only the callbacks, not a recorded size, so it is also sent when the download reported
    // no progress.
    if (callbacks) callbacks->status(texts_ ? texts_->trans("extract_complete") : "extract_complete");
    std::error_code ignored;
    // The archive has done its work by now, so a failed delete is ignored and the result stays
    // true.
    std::filesystem::remove(archive, ignored);
    return fetched;
}

}  // namespace quelt
