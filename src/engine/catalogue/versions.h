#pragma once
// The catalogue of the user's game versions, kept in "versions.json" in the game folder. There
// is one per application run: take it with Versions::instance(); the application calls
// reset_instance() before a restart so the next instance() reads the game folder then in force.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogue/version.h"

namespace quelt {

// A new record whose folder key another version already holds: two names such as "Survival" and
// "survival" share the key, and the second must not take over the first one's record and worlds.
class VersionKeyTaken : public std::runtime_error {
public:
    VersionKeyTaken(std::string key, std::string existing_name);
    const std::string& key() const { return key_; }
    const std::string& existing_name() const { return existing_name_; }

private:
    std::string key_;
    std::string existing_name_;
};

class Versions {
public:
    static constexpr const char* FILE_NAME = "versions.json";
    // Members a record has once it was played; files of older launchers lack them.
    static constexpr const char* TIME_PLAYED = "time_played";
    static constexpr const char* LAST_PLAYED = "last_played";

    // The one catalogue, built over the current game folder on first use.
    static Versions& instance();
    // Builds the one catalogue over `game_dir` (tests, tools). Throws std::runtime_error when
    // one already exists.
    static Versions& create_instance(const std::filesystem::path& game_dir);
    static void reset_instance();

    Versions(const Versions&) = delete;
    Versions& operator=(const Versions&) = delete;

    // Records are handed out as copies: change one, then save() it (or add() it) to keep it.
    std::vector<Version> all() const;
    // The record under `key`, else the first whose `id` is `key`.
    std::optional<Version> get(const std::string& key) const;
    std::optional<Version> get_by_name(const std::string& name) const;
    // Stores the record under its version_id and writes that member into the file, keeping
    // members that only the file holds. The file is read again under a lock shared with other
    // processes, and the catalogue then holds what the file holds. A record that did not come from
    // the catalogue (a new one) whose key is taken throws VersionKeyTaken, and nothing changes.
    // Throws when the file cannot be read or written.
    void add(const Version& record);
    // Throws VersionKeyTaken when `record` is new and its key is already taken; checked before an
    // install starts, so nothing is fetched for a record that could not be saved.
    void check_key_free(const Version& record) const;
    // The play times change only here, each under the file's lock on the record as the file holds
    // it (add() keeps them as they are in the file). An unknown key changes nothing.
    void mark_play_started(const std::string& key, std::int64_t epoch_seconds);
    void add_time_played(const std::string& key, std::int64_t seconds);
    struct Removal {
        bool removed = false;  // a record was found and dropped
        // Its game folder, when that is still there: deleting it failed, or it is not a version
        // folder inside the game folder and so not the launcher's to delete.
        std::optional<std::filesystem::path> folder_left;
    };
    // Drops the record and its file member, then deletes its game folder (only when that folder
    // lies safely inside the game folder). The record goes even when its folder stays: the
    // folder is reported instead. The folder is deleted outside the catalogue's lock, so reads
    // from other threads do not wait for the disk. An unknown key does nothing.
    Removal remove(const std::string& key);

    const std::filesystem::path& game_dir() const { return game_dir_; }
    const std::filesystem::path& file() const { return file_; }

private:
    explicit Versions(std::filesystem::path game_dir);

    json read_file_object() const;
    void write_file_object(const json& content) const;
    void adopt_file_object(const json& content);
    void change_stored_member(const std::string& key, const std::function<void(json&)>& change);
    bool is_removable_folder(const std::filesystem::path& folder) const;
    // The folder that stayed, if any.
    std::optional<std::filesystem::path> delete_folder_of(const Version& record) const;

    std::filesystem::path game_dir_;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Version>> records_;
};

}  // namespace quelt
