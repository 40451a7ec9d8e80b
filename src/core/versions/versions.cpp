/*
 * Keeps a catalogue of versions both in memory and in a JSON file, reached through one
 * process-wide instance. A change rereads the file, alters one entry and writes it back before
 * records_ is touched, so an exception from the write leaves memory as it was. mutex_ is held over
 * that whole sequence. Removing a version also deletes its folder, but only after path checks that
 * keep shared folders and anything outside the game directory.
 */
#include "core/versions/versions.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/fs/atomic_file.h"
#include "core/util/util_service.h"
#include "models/logger.h"

namespace quelt {

namespace {

// Folders of the game-installation library that every version shares.
constexpr const char* SHARED_FOLDERS[] = {"versions", "libraries", "assets", "runtime", "games"};
// Of those, the ones whose insides also belong to everyone ("games" holds the per-version folders).
constexpr const char* SHARED_TREES[] = {"versions", "libraries", "assets", "runtime"};

struct Registry {
    std::mutex mutex;
    std::unique_ptr<Versions> current;
    // A worker thread may still hold the previous catalogue when the application restarts;
    // it is kept alive rather than pulled from under it.
    std::vector<std::unique_ptr<Versions>> retired;
};

// A function-local static is built on first use, under the language's own locking, so it does not
// depend on the start-up order of other globals.
Registry& registry() {
    static Registry r;
    return r;
}

// Resolves symbolic links in the part of the path that exists and accepts a missing rest. A link
// inside the game directory that points elsewhere therefore shows its real place to
// is_removable_folder().
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::error_code ec;
    auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(p), ec);
    return ec ? std::filesystem::absolute(p).lexically_normal() : result;
}

// Compares whole path components, not characters: /g/versions2 is not within /g/versions, because
// "versions2" differs from "versions". A path counts as within itself, and both sides must be
// resolved first.
bool is_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [outer_end, inner_it] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outer_end == outer.end();
}

}  // namespace

Versions& Versions::instance() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.current) r.current.reset(new Versions(util::minecraft_dir()));
    return *r.current;
}

// Must run before the first instance() call or after reset_instance(); once a catalogue is
// current, its directory is fixed and this throws.
Versions& Versions::create_instance(const std::filesystem::path& game_dir) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.current) throw std::runtime_error("Use Versions.instance() instead of creating manually.");
    r.current.reset(new Versions(game_dir));
    return *r.current;
}

void Versions::reset_instance() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.current) r.retired.push_back(std::move(r.current));
}

// file_ is built from the member game_dir_, since the parameter has already been moved from;
// game_dir_ must stay declared before file_.
Versions::Versions(std::filesystem::path game_dir)
    : game_dir_(std::move(game_dir)), file_(game_dir_ / FILE_NAME) {
    // Held in a named variable because items() only refers to the object; before C++23 a temporary
    // here would be destroyed before the loop ran.
    const json content = read_file_object();
    for (const auto& [key, data] : content.items()) records_.emplace_back(key, Version(key, data));
}

// A missing file and a damaged one both come back as an empty object; write_file_object() looks at
// the text again to tell them apart.
json Versions::read_file_object() const {
    auto text = fs::read_file(file_);
    if (!text) return json::object();
    if (auto parsed = parse_json_object(*text)) return std::move(*parsed);
    return json::object();
}

void Versions::write_file_object(const json& content) const {
    // Before a damaged file is replaced by the records written since, keep it for the user:
    // it may be the only list of their versions.
    if (auto text = fs::read_file(file_); text && !parse_json_object(*text)) {
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        auto backup = file_;
        backup += ".damaged-" + std::to_string(stamp);
        fs::write_file_atomic(backup, *text);
        Logger::warning("versions.json was not valid JSON; kept a copy as " + backup.string());
    }
    fs::write_file_atomic(file_, dump_json_file(content, NonAscii::Keep));
}

std::vector<Version> Versions::all() const {
    std::lock_guard lock(mutex_);
    std::vector<Version> result;
    result.reserve(records_.size());
    for (const auto& [key, record] : records_) result.push_back(record);
    return result;
}

// Two passes let a key match win over an id match wherever it stands: if the first entry has id
// "B" and the second has key "B", get("B") returns the second.
std::optional<Version> Versions::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [stored_key, record] : records_) {
        if (stored_key == key) return record;
    }
    for (const auto& [stored_key, record] : records_) {
        if (record.id == key) return record;
    }
    return std::nullopt;
}

std::optional<Version> Versions::get_by_name(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, record] : records_) {
        if (record.name == name) return record;
    }
    return std::nullopt;
}

void Versions::add(const Version& record) {
    std::lock_guard lock(mutex_);
    // Starts from the file rather than records_, so entries written to it by others since loading
    // survive.
    json content = read_file_object();
    content[record.version_id] = record.to_dict();
    write_file_object(content);
    auto existing = std::find_if(records_.begin(), records_.end(),
                                 [&](const auto& entry) { return entry.first == record.version_id; });
    if (existing != records_.end()) {
        existing->second = record;
    } else {
        records_.emplace_back(record.version_id, record);
    }
}

// Matches the stored key only, unlike get(), which also accepts an id. An unknown key changes
// nothing.
void Versions::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto existing = std::find_if(records_.begin(), records_.end(),
                                 [&](const auto& entry) { return entry.first == key; });
    if (existing == records_.end()) return;
    // The file entry goes first: if it cannot be written, nothing is lost.
    json content = read_file_object();
    content.erase(key);
    write_file_object(content);
    // Moved out before the erase, which destroys the entry, because the folder deletion still
    // needs its path.
    Version record = std::move(existing->second);
    records_.erase(existing);
    delete_folder_of(record);
}

// Expects a resolved path. With the root /g, /g/games/foo may go, while /g itself, /g/games and
// /g/versions/foo may not.
bool Versions::is_removable_folder(const std::filesystem::path& folder) const {
    auto root = resolved(game_dir_);
    if (folder == root || !is_within(folder, root)) return false;
    for (const char* shared : SHARED_FOLDERS) {
        if (folder == root / shared) return false;
    }
    for (const char* shared : SHARED_TREES) {
        if (is_within(folder, root / shared)) return false;
    }
    return true;
}

void Versions::delete_folder_of(const Version& record) const {
    if (!record.path || record.path->empty()) return;
    std::filesystem::path target(*record.path);
    // A relative path is taken from the game directory, not from the process's working directory.
    if (target.is_relative()) target = game_dir_ / target;
    auto folder = resolved(target);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    if (!is_removable_folder(folder)) {
        Logger::warning("Not deleting " + folder.string() + " of version " + record.version_id +
                        ": it is not a version folder inside the game directory");
        return;
    }
    // With an error code, a file that cannot be deleted ends in a warning instead of an exception;
    // the catalogue entry is already gone by then.
    std::filesystem::remove_all(folder, ec);
    if (ec) Logger::warning("Could not delete " + folder.string() + ": " + ec.message());
}

}  // namespace quelt
