/*
 * Keeps the account profiles in memory and in a JSON file, with the token fields encrypted on
 * disk. Changes go through update_locked, which rereads the file under a file lock and the store's
 * mutex, applies a callback, then encrypts and writes the result. Readers take the mutex and get
 * decrypted copies. The in-memory records may hold plain tokens (after loading) or encrypted ones
 * (after a save), so the encrypting and decrypting helpers accept both forms. A token refresh goes
 * through update_record_exclusive, which keeps the file lock during slow work but leaves the mutex
 * free.
 */
#include "engine/settings/profiles.h"

#include <array>

#include "base/fs/atomic_file.h"
#include "base/fs/file_lock.h"
#include "base/fs/stored_json.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "base/text/text.h"

namespace quelt {

namespace {

constexpr const char* FILE_NAME = "profiles.json";
constexpr const char* ENCRYPTED_PREFIX = "enc::";
constexpr const char* OFFLINE = "offline";
constexpr std::array<const char*, 2> PROTECTED_FIELDS = {"access_token", "refresh_token"};
constexpr const char* WHITESPACE = " \t\n\r\f\v";

// The prefix is the only sign of encryption, and both directions rely on it to leave already
// converted values alone.
bool is_encrypted(const json& value) {
    return value.is_string() && value.get_ref<const std::string&>().starts_with(ENCRYPTED_PREFIX);
}

bool is_offline(const json& value) { return value.is_string() && value.get_ref<const std::string&>() == OFFLINE; }

// Only a real boolean true counts; a record with "default": 1 or "true" is not the default.
bool is_default(const json& record) {
    if (!record.is_object()) return false;
    auto it = record.find("default");
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// An id that is null or an empty string counts as missing, so create_profile fills it in.
bool has_id(const json& data) {
    auto it = data.find("id");
    return it != data.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty());
}

bool any_default(const json& records) {
    for (auto it = records.begin(); it != records.end(); ++it)
        if (is_default(it.value())) return true;
    return false;
}

// Folds ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale.
std::string folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

Profiles::Profiles(const TextLookup& texts)
    : Profiles(texts, std::filesystem::path(util::minecraft_dir()) / FILE_NAME,
               TokenKeySource{token_secret_file(util::minecraft_dir()), machine_value(),
                              UtilService::instance().get_user_secret()}) {}

// With a single given key there is no rewriting of older tokens, unlike the constructor that takes
// a TokenKeySource.
Profiles::Profiles(const TextLookup& texts, std::filesystem::path file, std::string key)
    : texts_(texts), file_(std::move(file)), cipher_(key) {
    profiles_ = load();
}

Profiles::Profiles(const TextLookup& texts, std::filesystem::path file, TokenKeySource keys)
    : texts_(texts), file_(std::move(file)), cipher_(std::move(keys)) {
    profiles_ = load();
    // load() sets legacy_read_ through decrypt_value when a token opened with an older key, so
    // this test has to come after it.
    if (legacy_read_) rewrite_legacy_tokens();
}

void Profiles::rewrite_legacy_tokens() {
    // Without the user's secret the tokens would only go back under the machine key.
    if (!cipher_.current_key_ready()) return;
    try {
        update_locked([this](json& records) {
            // Read copies hold plain tokens (or, unreadable, the stored ones): the save encrypts
            // the plain ones under the current key and leaves the rest as they are.
            for (auto it = records.begin(); it != records.end(); ++it) it.value() = decrypt_record(it.value());
            return true;
        });
        // Cleared only after the update, because decrypting inside the callback sets the flag
        // again. If the update throws, the flag stays set and the stored tokens are left as they
        // were.
        legacy_read_ = false;
        Logger::info("Stored tokens now use this user's token key");
    } catch (const std::exception& e) {
        Logger::error(std::string("Cannot rewrite the stored tokens: ") + e.what());
    }
}

// Values that are not strings, the offline marker and already encrypted tokens pass through
// unchanged. That lets update_locked run this over records that mix fresh plain tokens with stored
// encrypted ones.
json Profiles::encrypt_value(const json& value) const {
    if (!value.is_string() || is_offline(value) || is_encrypted(value)) return value;
    try {
        return std::string(ENCRYPTED_PREFIX) + cipher_.encrypt(value.get_ref<const std::string&>());
    } catch (const std::exception& e) {
        Logger::error(std::string("Error encrypting value: ") + e.what());
        return value;
    }
}

json Profiles::decrypt_value(const json& value) const {
    if (!is_encrypted(value)) return value;
    try {
        std::string_view token = value.get_ref<const std::string&>();
        // Drops the five characters of the prefix, so "enc::abc" hands "abc" to the cipher.
        token.remove_prefix(std::char_traits<char>::length(ENCRYPTED_PREFIX));
        TokenCipher::Opened opened = cipher_.decrypt(token);
        if (opened.legacy) legacy_read_ = true;
        return std::move(opened.plain);
    } catch (const std::exception& e) {
        // Tokens of another user or machine stay as they are; account_tokens_unreadable tells
        // the launch and the profiles page to ask for a new sign-in.
        Logger::error(std::string("Error decrypting value: ") + e.what());
        return value;
    }
}

json Profiles::encrypt_record(const json& record) const {
    json copy = record;
    if (!copy.is_object()) return copy;
    for (const char* field : PROTECTED_FIELDS) {
        if (auto it = copy.find(field); it != copy.end()) *it = encrypt_value(*it);
    }
    return copy;
}

// Works on a copy, so the stored record keeps its encrypted tokens. A record that is not an object
// comes back as it is, which is why callers that merge fields check the type again.
json Profiles::decrypt_record(const json& record) const {
    json copy = record;
    if (!copy.is_object()) return copy;
    for (const char* field : PROTECTED_FIELDS) {
        if (auto it = copy.find(field); it != copy.end()) *it = decrypt_value(*it);
    }
    // Callers do not see this field, and it leaves the file once a record read this way is saved
    // back.
    copy.erase("auth_api");
    return copy;
}

// Takes no lock, as it runs only from the constructors. A missing file quietly gives an empty
// store; one that cannot be read or parsed gives an empty store and a log entry.
json Profiles::load() const {
    json result = json::object();
    std::optional<json> parsed;
    try {
        auto text = fs::read_file(file_);
        if (!text) return result;
        parsed = parse_json_object(*text);
    } catch (const std::exception& e) {
        Logger::error(std::string("Cannot read profiles file: ") + e.what());
    }
    if (!parsed) {
        // The damaged file stays on disk until the next save, so nothing is lost by just looking.
        Logger::error("Profiles file is corrupted; starting with empty profiles");
        return result;
    }
    for (const auto& [key, record] : parsed->items()) result[key] = decrypt_record(record);
    return result;
}

// The empty change still forces a full write, which encrypts tokens held in plain form. If the
// file is valid, its records are the ones written, not those in memory.
void Profiles::save_profiles() {
    update_locked([](json&) { return true; });
}

// `change` gets the current records, with tokens usually still encrypted, and returns whether to
// write them. It runs under both locks, so it should be short. A caller that already holds the
// file lock passes file_lock_held so that it is not taken again. Errors from reading, from
// `change` or from writing reach the caller.
void Profiles::update_locked(const std::function<bool(json& records)>& change, bool file_lock_held) {
    // Always the file lock first, then the mutex: the refresh holds the file lock across the
    // network and takes the mutex only for moments.
    std::optional<fs::FileLock> file_lock;
    if (!file_lock_held) file_lock.emplace(file_);
    std::lock_guard lock(mutex_);
    // Reading again under the lock picks up what another process has saved, so a change to one
    // profile does not undo its changes to others.
    StoredObject stored = read_stored_object(file_);
    // A missing or damaged file (kept aside by the read) gives way to what this store holds.
    json records = stored.state == StoredObject::State::Valid ? std::move(stored.value) : profiles_;
    // On false nothing is written, but memory still takes over the records just read. A callback
    // should therefore decide before it alters anything, or memory and file would differ.
    if (!change(records)) {
        profiles_ = std::move(records);
        return;
    }
    json encrypted = json::object();
    for (auto it = records.begin(); it != records.end(); ++it) encrypted[it.key()] = encrypt_record(it.value());
    // The write comes before profiles_ is replaced: if it throws, memory keeps its earlier
    // records.
    fs::write_file_atomic(file_, dump_json_file(encrypted, NonAscii::Escape), /*owner_only=*/true);
    // Keeping the encrypted form spares re-encrypting (and rewriting) every token at each save.
    profiles_ = std::move(encrypted);
}

// Replaces the whole record, or adds it, without merging. A failed save throws here, whereas
// create_profile turns it into a Result.
void Profiles::set_profile(const std::string& key, const json& record) {
    update_locked([&](json& records) {
        records[key] = record;
        return true;
    });
}

// `data` is also an output: the caller gets back the id that was filled in and, after a successful
// save, the default flag. An existing record under the same key is replaced.
Result Profiles::create_profile(const std::string& key, json& data) {
    if (key.find_first_not_of(WHITESPACE) == std::string::npos) {
        Logger::error("Profile name is empty");
        return {false, texts_.trans("profile_name_empty")};
    }
    if (!data.is_object()) data = json::object();
    if (!has_id(data)) {
        auto name = data.find("name");
        // The offline identifier comes from the record's own name when that is a string, else from
        // the key.
        data["id"] = generate_offline_player_uuid(name != data.end() && name->is_string() ? name->get<std::string>() : key);
    }
    bool made_default = false;
    try {
        update_locked([&](json& records) {
            // The same account signed in again keeps its place as the default; the first
            // profile of all is the default, or the game could not start at all.
            auto existing = records.find(key);
            // An existing key keeps its flag, true or false; a new key becomes the default only if
            // no record is one yet. Whatever `data` said about "default" is overwritten.
            made_default = existing != records.end() ? is_default(*existing) : !any_default(records);
            json record = data;
            record["default"] = made_default;
            records[key] = std::move(record);
            return true;
        });
    } catch (const std::exception& e) {
        Logger::error("Cannot save profile " + key + ": " + e.what());
        return {false, texts_.trans("profile_save_failed")};
    }
    data["default"] = made_default;
    return {true, texts_.trans("profile_created")};
}

// The trimmed name serves as both the key and the stored name. The outcome is decided inside the
// callback and carried out through `taken`, so no other save can claim the name between check and
// write.
Result Profiles::add_offline_profile(const std::string& raw_name) {
    const std::string name = trim_whitespace(raw_name);
    if (const std::string problem = offline_name_problem(name); !problem.empty()) {
        Logger::warning("Offline profile name refused: " + problem);
        return {false, texts_.trans(problem)};
    }
    json data = {{"name", name}, {"access_token", OFFLINE}, {"refresh_token", OFFLINE}, {"id", generate_offline_player_uuid(name)}};
    bool taken = false;
    bool made_default = false;
    try {
        update_locked([&](json& records) {
            // A signed-in account of that name would lose its tokens to an offline record.
            const std::string wanted = folded(name);
            for (auto it = records.begin(); it != records.end() && !taken; ++it) {
                const json& record = it.value();
                const auto stored_name = record.is_object() ? record.find("name") : record.end();
                // Both the key and the stored name are compared without regard to ASCII case: with
                // "Alex" stored under either, "alex" is refused.
                taken = folded(it.key()) == wanted ||
                        (record.is_object() && stored_name != record.end() && stored_name->is_string() &&
                         folded(stored_name->get<std::string>()) == wanted);
            }
            if (taken) return false;
            made_default = !any_default(records);
            data["default"] = made_default;
            records[name] = data;
            return true;
        });
    } catch (const std::exception& e) {
        Logger::error("Cannot save profile " + name + ": " + e.what());
        return {false, texts_.trans("profile_save_failed")};
    }
    if (taken) return {false, texts_.trans("profile_name_taken", {{"profile", name}})};
    return {true, texts_.trans("profile_created")};
}

// `work` gets the newest decrypted record, or an empty object for an unknown key, and returns the
// fields to change. No value or an empty object writes nothing. The file lock is held throughout,
// so other saves through update_locked wait and cannot slip in between the read and the write. The
// return value is the record as it stands afterwards.
json Profiles::update_record_exclusive(const std::string& key,
                                       const std::function<std::optional<json>(const json& latest)>& work) {
    fs::FileLock file_lock(file_);
    json latest = json::object();
    {
        std::lock_guard lock(mutex_);
        StoredObject stored = read_stored_object(file_);
        // What another process wrote meanwhile is what this store holds from now on.
        if (stored.state == StoredObject::State::Valid) profiles_ = std::move(stored.value);
        if (auto it = profiles_.find(key); it != profiles_.end()) latest = decrypt_record(*it);
    }
    // The store's mutex is free while `work` waits on the network: the window keeps reading.
    const std::optional<json> changes = work(latest);
    if (changes && changes->is_object() && !changes->empty()) {
        update_locked(
            [&](json& records) {
                auto it = records.find(key);
                // An unknown key is not created, even if `work` returned changes for it.
                if (it == records.end()) return false;
                json record = decrypt_record(*it);
                if (!record.is_object()) record = json::object();
                // Only the returned fields are replaced; new tokens, for example, leave the name
                // and the default flag as they were. A null value is stored as null and does not
                // remove the field.
                for (auto change = changes->begin(); change != changes->end(); ++change) record[change.key()] = change.value();
                *it = std::move(record);
                return true;
            },
            /*file_lock_held=*/true);
    }
    std::lock_guard lock(mutex_);
    auto it = profiles_.find(key);
    return it == profiles_.end() ? json::object() : decrypt_record(*it);
}

Result Profiles::edit_profile(const std::string& key, const json& changes) {
    // The whole read-change-write runs under the locks, so a default chosen meanwhile on the
    // profiles page is not overwritten by an older copy of the record.
    if (!changes.is_object() || changes.empty()) {
        // Without changes there is nothing to save, so memory alone is consulted, and an unknown
        // key is reported ahead of the missing data.
        std::lock_guard lock(mutex_);
        if (!profiles_.contains(key)) return {false, texts_.trans("profile_not_found", {{"profile_key", key}})};
        return {false, texts_.trans("no_update_data")};
    }
    bool found = false;
    try {
        update_locked([&](json& records) {
            found = records.contains(key);
            if (!found) return false;
            // Decrypted first so that old and new fields are all plain; update_locked encrypts the
            // tokens again. Fields missing from `changes` keep their values.
            json record = decrypt_record(records[key]);
            if (!record.is_object()) record = json::object();
            for (auto it = changes.begin(); it != changes.end(); ++it) record[it.key()] = it.value();
            records[key] = record;
            return true;
        });
    } catch (const std::exception& e) {
        Logger::error("Cannot save profile " + key + ": " + e.what());
        return {false, texts_.trans("profile_save_failed")};
    }
    if (!found) return {false, texts_.trans("profile_not_found", {{"profile_key", key}})};
    return {true, texts_.trans("profile_updated", {{"profile_key", key}})};
}

// An unknown key gives an empty object, and changing the returned copy does not affect the store.
json Profiles::get_profile(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = profiles_.find(key);
    return it == profiles_.end() ? json::object() : decrypt_record(*it);
}

// Deleting an unknown key writes nothing and still returns true; false means only that the update
// failed. Removing the default appoints no successor, but the next new profile then becomes the
// default.
bool Profiles::delete_profile(const std::string& key) {
    try {
        update_locked([&](json& records) { return records.erase(key) > 0; });
        return true;
    } catch (const std::exception& e) {
        Logger::error("Cannot delete profile " + key + ": " + e.what());
        return false;
    }
}

bool Profiles::set_default_profile(const std::string& key) {
    try {
        update_locked([&](json& records) {
            for (auto it = records.begin(); it != records.end(); ++it) {
                // The flag is set on every object record in one save, so the previous default is
                // cleared in the same write that sets the new one.
                if (it.value().is_object()) it.value()["default"] = it.key() == key;
            }
            return true;
        });
        return true;
    } catch (const std::exception& e) {
        Logger::error("Cannot set default profile " + key + ": " + e.what());
        return false;
    }
}

// If several records carry the flag, the first in iteration order wins; no value means that none
// does.
std::optional<std::pair<std::string, json>> Profiles::get_default_profile_with_key() const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, record] : profiles_.items()) {
        if (is_default(record)) return std::make_pair(key, decrypt_record(record));
    }
    return std::nullopt;
}

std::optional<json> Profiles::get_default_profile() const {
    auto entry = get_default_profile_with_key();
    if (!entry) return std::nullopt;
    return std::move(entry->second);
}

// Decrypts every record on each call while holding the mutex, so the result is a consistent
// snapshot that belongs to the caller.
json Profiles::get_all_profiles() const {
    std::lock_guard lock(mutex_);
    json result = json::object();
    for (const auto& [key, record] : profiles_.items()) result[key] = decrypt_record(record);
    return result;
}

}  // namespace quelt
