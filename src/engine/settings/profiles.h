#pragma once
// The player profiles (offline names and Microsoft accounts), kept in "profiles.json" with the
// account tokens encrypted by the per-machine key. Build one per application run; every change
// is saved at once, and every read hands out a copy with plain tokens. Safe to use from any thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/crypto/fernet.h"
#include "base/text/json_text.h"
#include "base/result.h"
#include "base/text_lookup.h"

namespace quelt {

class Profiles {
public:
    // The file in the current game folder, protected by the per-machine key.
    explicit Profiles(const TextLookup& texts);
    // An explicit file and Fernet key (tests, tools).
    Profiles(const TextLookup& texts, std::filesystem::path file, std::string key);

    // A fresh map of key to record with plain tokens, read from the file. The store's own map
    // is not replaced.
    json load() const;
    void save_profiles();

    // `data` gets its `id` (if it had none) and `default` = false, as the stored record does.
    Result create_profile(const std::string& key, json& data);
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

    // MD5 of "OfflinePlayer:" + name in 8-4-4-4-12 form, used exactly as computed (no
    // version or variant bits), so the same name gives the same id everywhere.
    static std::string generate_offline_player_uuid(const std::string& name);

    const std::filesystem::path& file() const { return file_; }

private:
    json encrypt_value(const json& value) const;
    json decrypt_value(const json& value) const;
    json encrypt_record(const json& record) const;
    json decrypt_record(const json& record) const;
    // Under the mutex: applies `change` to the records as the file holds them now (read again
    // under a lock shared with other processes) and writes the result when `change` answers
    // true. Throws when the file cannot be written; the store then keeps what it had.
    void update_locked(const std::function<bool(json& records)>& change);

    const TextLookup& texts_;
    std::filesystem::path file_;
    // No value when the key was unusable; the failure is then reported on every use.
    std::optional<crypto::Fernet> fernet_;
    std::string key_error_;
    mutable std::mutex mutex_;
    json profiles_ = json::object();
};

}  // namespace quelt
