#pragma once
// The player profiles (offline names and Microsoft accounts), kept in "profiles.json" with the
// account tokens encrypted by the user's token key (token_cipher.h). Build one per application run; every change
// is saved at once, and every read hands out a copy with plain tokens. Safe to use from any thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/text/json_text.h"
#include "base/result.h"
#include "base/text_lookup.h"
#include "engine/settings/token_cipher.h"

namespace quelt {

// The game's rule for a player name: 3 to 16 of A-Z, a-z, 0-9 and "_". Answers the translation
// key of what is wrong ("profile_name_empty", "profile_name_invalid"), or an empty text.
std::string offline_name_problem(const std::string& name);

// `expires_at` of a profile as a whole number: a number cut to its whole part, or a text of
// decimal digits; anything else gives no value.
std::optional<std::int64_t> profile_expires_at(const json& profile);
// An account (not offline) whose token has passed its expiry, or whose expiry is unknown.
bool account_token_expired(const json& profile, std::int64_t now);
// A read copy whose tokens no key here opens (the file came from another user or machine): the
// account has to sign in again.
bool account_tokens_unreadable(const json& profile);

class Profiles {
public:
    // The file in the current game folder, protected by this user's token key.
    explicit Profiles(const TextLookup& texts);
    // An explicit file and one Fernet key (tests, tools).
    Profiles(const TextLookup& texts, std::filesystem::path file, std::string key);
    // An explicit file and key source. Tokens that only the older key opens are written again
    // under the current one at once.
    Profiles(const TextLookup& texts, std::filesystem::path file, TokenKeySource keys);

    // A fresh map of key to record with plain tokens, read from the file. The store's own map
    // is not replaced.
    json load() const;
    void save_profiles();

    // Stores `data` under `key`. A new record is the default when no profile is; a record that
    // already exists (the same account signed in again) is replaced in place and keeps its
    // default flag. `data` gets its `id` (if it had none) and `default` as stored.
    Result create_profile(const std::string& key, json& data);
    // An offline profile of `raw_name` (trimmed): refused unless it follows the game's name
    // rule and no profile of any kind has that name already (letter case aside).
    Result add_offline_profile(const std::string& raw_name);
    Result edit_profile(const std::string& key, const json& changes);
    // A copy with plain tokens, or an empty object for an unknown key.
    json get_profile(const std::string& key) const;
    // Stores `record` under `key` (tokens encrypted) and saves at once; throws when the file
    // cannot be written, and the store then keeps what it had.
    void set_profile(const std::string& key, const json& record);
    // An unknown key does nothing. False (and nothing changed) when the file could not be written.
    bool delete_profile(const std::string& key);
    // Exactly the record under `key` becomes the default; an unknown key leaves none.
    // False (and nothing changed) when the file could not be written.
    bool set_default_profile(const std::string& key);
    std::optional<json> get_default_profile() const;
    std::optional<std::pair<std::string, json>> get_default_profile_with_key() const;
    json get_all_profiles() const;

    // Holds the file lock (shared with other processes and with the other stores of this one)
    // while `work` runs, for a change that depends on the record as it is now: a token refresh.
    // `work` gets the record of `key` as the file holds it (plain tokens; empty when missing) and
    // answers the fields to change, or no value. Answers the record as stored afterwards. Throws
    // when the lock cannot be taken or the change not written.
    json update_record_exclusive(const std::string& key,
                                 const std::function<std::optional<json>(const json& latest)>& work);

    // MD5 of "OfflinePlayer:" + name in 8-4-4-4-12 form, used exactly as computed (no
    // version or variant bits), so the same name gives the same id everywhere.
    static std::string generate_offline_player_uuid(const std::string& name);

    const std::filesystem::path& file() const { return file_; }

private:
    json encrypt_value(const json& value) const;
    json decrypt_value(const json& value) const;
    json encrypt_record(const json& record) const;
    json decrypt_record(const json& record) const;
    // Takes the file lock (shared with other processes), then the mutex; applies `change` to the
    // records as the file holds them now and writes the result when `change` answers true.
    // Throws when the file cannot be written; the store then keeps what it had.
    // `file_lock_held`: the caller holds the file lock already (flock does not nest).
    void update_locked(const std::function<bool(json& records)>& change, bool file_lock_held = false);

    // Writes every token that only the older key opened again under the current key.
    void rewrite_legacy_tokens();

    const TextLookup& texts_;
    std::filesystem::path file_;
    TokenCipher cipher_;
    mutable std::atomic<bool> legacy_read_{false};
    mutable std::mutex mutex_;
    json profiles_ = json::object();
};

}  // namespace quelt
