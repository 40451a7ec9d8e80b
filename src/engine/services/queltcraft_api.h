#pragma once
// Client of the maker's pack server: the pack list, each pack's file list and the files. It never
// throws for network trouble: failures are logged and give empty results. Make one per user, e.g.
// `QueltCraftAPI api(run); auto pack = api.get_versions("my-pack");`.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/context/run_context.h"
#include "base/fs/digest_cache.h"
#include "engine/services/queltcraft_file_record.h"
#include "base/text/json_text.h"
#include "base/ports.h"
#include "base/text_lookup.h"
#include "gamelib/install_callbacks.h"

namespace quelt {

class QueltCraftAPI {
public:
    static constexpr double PACK_LIST_TTL_SEC = 300;
    static constexpr double FILE_LIST_TTL_SEC = 60;
    static constexpr double LIST_TIMEOUT_SEC = 10;
    static constexpr double DOWNLOAD_CONNECT_TIMEOUT_SEC = 10;
    static constexpr double DOWNLOAD_IDLE_TIMEOUT_SEC = 120;

    // `texts` and `notifier` may be null (no alerts then); `base_url` defaults to the endpoints'
    // pack server and must end with "/".
    explicit QueltCraftAPI(const TextLookup* texts = nullptr, Notifier* notifier = nullptr,
                           std::string base_url = {});
    // Texts and alerts of the run; a run that went on offline gets an empty pack list.
    explicit QueltCraftAPI(RunContext& run, std::string base_url = {});

    const std::string& base_url() const { return base_url_; }

    // The server's pack list; an empty list when it cannot be fetched (that is not cached).
    json list_versions();
    // The name of every pack, in server order.
    std::vector<std::string> get_versions();
    // The first pack whose `name` or `client.ver_id` is `pack_id`; an empty object when none.
    json get_versions(const std::string& pack_id);
    // The pack's file records; no value when the list cannot be fetched or is not a list.
    std::optional<json> get_version_files(const std::string& pack_id);

    // What became of one file record: true when the file lies in place whole, else why not.
    struct FileFetch {
        bool written = false;
        std::string error;  // "<name>: <cause>" when not written
        explicit operator bool() const { return written; }
    };

    // Fetches one file record (a POST of its fields) into its place below `game_dir`, checked
    // against the record's size and SHA-1 when it gives them. A record without a name or leading
    // outside `game_dir`, a failed request and a file that fails its checks answer false (with a
    // warning alert for the last two) and leave an earlier file as it was. A file that cannot be
    // written throws a KindedError of kind local_io: that is the computer's trouble, not the server's.
    // With `present`, a file already in place is kept without a request when the record gives
    // its SHA-1 and the file has it (and the record's size).
    FileFetch download_file(const std::filesystem::path& game_dir, const json& file_record,
                            const gamelib::InstallCallbacks* callbacks = nullptr, fs::DigestCache* present = nullptr);
    // Fetches an archive record and unpacks it into `game_dir` itself, then deletes the archive.
    // False when it could not be fetched or is not a zip archive (which then stays for a look).
    FileFetch download_and_extract_zip(const std::filesystem::path& game_dir, const json& file_record,
                                       const gamelib::InstallCallbacks* callbacks = nullptr);

    // Both caches are shared by every instance for the whole run; a restart empties them.
    static void reset_caches();
    // For tests: the clock that ages the caches.
    static void set_clock_for_tests(std::function<std::chrono::steady_clock::time_point()> clock);

private:
    std::optional<std::string> target_for(const std::filesystem::path& game_dir, const json& file_record) const;
    void warn(const std::string& key, const std::string& error) const;

    const TextLookup* texts_;
    Notifier* notifier_;
    const RunContext* run_ = nullptr;
    std::string base_url_;
};

}  // namespace quelt
