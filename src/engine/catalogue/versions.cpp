/*
 * Keeps the list of game versions in a JSON file, with a copy in memory for reads. Every change
 * takes the object's mutex and then the file lock, reads the file afresh, edits that content,
 * writes it back and rebuilds the memory copy from it, so changes by other processes survive.
 * Reads use only the mutex and return copies. Removing a version also deletes its game folder, but
 * only after checks that the folder is not shared. One current instance is reached through a
 * registry.
 */
#include "engine/catalogue/versions.h"

#include <algorithm>
#include <stdexcept>

#include "base/fs/atomic_file.h"
#include "base/fs/file_lock.h"
#include "base/fs/stored_json.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"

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

Registry& registry() {
    static Registry r;
    return r;
}

std::filesystem::path resolved(const std::filesystem::path& p) {
    // Follows symbolic links in the part of the path that exists, so a link inside the game
    // directory that points elsewhere is judged by its target. If that fails, the path is only
    // tidied as text.
    std::error_code ec;
    auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(p), ec);
    return ec ? std::filesystem::absolute(p).lexically_normal() : result;
}

bool is_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole path components, so "/g/versions2" is not inside "/g/versions". A path counts
    // as inside itself.
    auto [outer_end, inner_it] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outer_end == outer.end();
}

std::string name_of(const json& data, const std::string& key) {
    auto it = data.find("name");
    return it != data.end() && it->is_string() && !it->get_ref<const std::string&>().empty() ? it->get<std::string>()
                                                                                             : key;
}

}  // namespace

// The base class is initialised before the members, so the message is built from both texts before
// they are moved away.
VersionKeyTaken::VersionKeyTaken(std::string key, std::string existing_name)
    : std::runtime_error("The folder name \"" + key + "\" is already used by the version \"" + existing_name +
                         "\"; choose another name"),
      key_(std::move(key)),
      existing_name_(std::move(existing_name)) {}

Versions& Versions::instance() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Built on first use with the default folder, so a different folder has to be set through
    // create_instance before anything calls this.
    if (!r.current) r.current.reset(new Versions(util::minecraft_dir()));
    return *r.current;
}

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
    // References handed out earlier stay valid but keep showing the old catalogue; the next
    // instance() call builds a new one.
    if (r.current) r.retired.push_back(std::move(r.current));
}

Versions::Versions(std::filesystem::path game_dir)
    : game_dir_(std::move(game_dir)), file_(game_dir_ / FILE_NAME) {
    // A missing or unreadable file gives an empty catalogue instead of an error, and nothing is
    // written here.
    auto text = fs::read_file(file_);
    auto parsed = text ? parse_json_object(*text) : std::nullopt;
    if (parsed) adopt_file_object(*parsed);
}

json Versions::read_file_object() const {
    // A damaged file counts as empty; its copy is kept before the write that replaces it.
    return read_stored_object(file_).value;
}

void Versions::write_file_object(const json& content) const {
    fs::write_file_atomic(file_, dump_json_file(content, NonAscii::Keep));
}

// Replaces the whole list, so iterators into records_ are invalid afterwards. The new list is
// built aside and moved in at the end; an exception on the way leaves the old one intact. Except
// in the constructor, the caller must hold mutex_.
void Versions::adopt_file_object(const json& content) {
    std::vector<std::pair<std::string, Version>> records;
    for (auto it = content.begin(); it != content.end(); ++it) {
        // The key is kept as spelled in the file, while the record's version_id is the normalized
        // form, so the two can differ.
        const std::string key = it.key();
        Version record(key, it.value());
        record.in_catalogue = true;
        records.emplace_back(key, std::move(record));
    }
    records_ = std::move(records);
}

std::vector<Version> Versions::all() const {
    std::lock_guard lock(mutex_);
    std::vector<Version> result;
    result.reserve(records_.size());
    for (const auto& [key, record] : records_) result.push_back(record);
    return result;
}

std::optional<Version> Versions::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Two passes, so a record with this key wins over an earlier one that merely has it as its
    // `id`.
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

// An early check, so that a name clash shows up before other work is done. It takes no file lock
// and the answer can be outdated by the time of saving, which is why add() tests again under the
// lock.
void Versions::check_key_free(const Version& record) const {
    if (record.in_catalogue) return;
    std::lock_guard lock(mutex_);
    // The file, not memory: another process may have added the key since this one started.
    const json content = read_stored_object(file_).value;
    if (auto it = content.find(record.version_id); it != content.end())
        throw VersionKeyTaken(record.version_id, name_of(*it, record.version_id));
}

void Versions::add(const Version& record) {
    std::lock_guard lock(mutex_);
    fs::FileLock file_lock(file_);
    json content = read_file_object();
    if (!record.in_catalogue) {
        // Thrown before anything is written, so the existing record stays as it was. Records that
        // came from the catalogue skip this test and replace their own entry.
        if (auto it = content.find(record.version_id); it != content.end())
            throw VersionKeyTaken(record.version_id, name_of(*it, record.version_id));
    }
    json member = record.to_dict();
    // The play times are the launch's to keep: a record read before a run ended must not take
    // them back.
    member.erase(TIME_PLAYED);
    member.erase(LAST_PLAYED);
    // If the record says 100 seconds but the file says 160, 160 is kept. A new entry starts
    // without play times.
    if (auto it = content.find(record.version_id); it != content.end() && it->is_object()) {
        for (const char* field : {TIME_PLAYED, LAST_PLAYED})
            if (auto stored = it->find(field); stored != it->end()) member[field] = *stored;
    }
    content[record.version_id] = std::move(member);
    write_file_object(content);
    adopt_file_object(content);
}

// Edits one entry in place for the play time methods. The key must match the spelling in the file;
// for an unknown key nothing happens and nothing is written, so a run that ends after its version
// was removed does not bring the entry back.
void Versions::change_stored_member(const std::string& key, const std::function<void(json&)>& change) {
    std::lock_guard lock(mutex_);
    fs::FileLock file_lock(file_);
    json content = read_file_object();
    auto it = content.find(key);
    if (it == content.end() || !it->is_object()) return;
    // Runs with both locks held, so it should be short and touch only the member it is given.
    change(*it);
    write_file_object(content);
    adopt_file_object(content);
}

void Versions::mark_play_started(const std::string& key, std::int64_t epoch_seconds) {
    change_stored_member(key, [&](json& member) { member[LAST_PLAYED] = epoch_seconds; });
}

void Versions::add_time_played(const std::string& key, std::int64_t seconds) {
    change_stored_member(key, [&](json& member) {
        auto stored = member.find(TIME_PLAYED);
        const std::int64_t before = stored != member.end() && stored->is_number() ? stored->get<std::int64_t>() : 0;
        // Negative values count as 0 on both sides: 100 stored plus -5 stays 100, and -3 stored
        // plus 60 gives 60.
        member[TIME_PLAYED] = std::max<std::int64_t>(0, before) + std::max<std::int64_t>(0, seconds);
    });
}

Versions::Removal Versions::remove(const std::string& key) {
    std::optional<Version> record;
    {
        std::lock_guard lock(mutex_);
        auto existing = std::find_if(records_.begin(), records_.end(),
                                     [&](const auto& entry) { return entry.first == key; });
        // A hand-written file may keep a record under another spelling of its key ("Survival" for
        // "survival"); the pages know it by its key.
        if (existing == records_.end()) {
            existing = std::find_if(records_.begin(), records_.end(),
                                    [&](const auto& entry) { return entry.second.version_id == key; });
        }
        if (existing == records_.end()) return {};
        // Key and record are copied now because adopt_file_object below replaces the list that
        // `existing` points into. The file's own spelling is needed to erase the right entry.
        const std::string file_key = existing->first;
        record = existing->second;
        // The file entry goes first: if it cannot be written, nothing is lost.
        fs::FileLock file_lock(file_);
        json content = read_file_object();
        content.erase(file_key);
        write_file_object(content);
        adopt_file_object(content);
    }
    // A large game folder takes a while to delete; the window's reads of the catalogue must not
    // wait for it.
    return Removal{true, delete_folder_of(*record)};
}

// Expects a path that went through resolved(), as the root does here. "games/survival" may be
// deleted; the game directory itself, "games", "libraries" and anything under "libraries" may not.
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

// Returns the folder that was left behind, or no value when nothing remains to be deleted, which
// includes a record without a path and a folder that is already gone.
std::optional<std::filesystem::path> Versions::delete_folder_of(const Version& record) const {
    if (!record.path || record.path->empty()) return std::nullopt;
    std::filesystem::path target(*record.path);
    if (target.is_relative()) target = game_dir_ / target;
    auto folder = resolved(target);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    if (!is_removable_folder(folder)) {
        Logger::warning("Not deleting " + folder.string() + " of version " + record.version_id +
                        ": it is not a version folder inside the game directory");
        return folder;
    }
    // The error code form does not throw on a file system error. A failure can come after some
    // files are already deleted, so the folder reported below may be incomplete.
    std::filesystem::remove_all(folder, ec);
    if (!ec) return std::nullopt;
    Logger::warning("Could not delete " + folder.string() + ": " + ec.message());
    return folder;
}

}  // namespace quelt
