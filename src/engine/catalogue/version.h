#pragma once
// One game version the user has: its name, game version, owning installer, installed launch
// version, game folder and launch options. Build it from a catalogue key and record, change its
// fields, then save() it into the catalogue (Versions). Installing and starting one is the launch's
// business (engine/launch/version_actions.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

class Version {
public:
    static constexpr const char* HOME_PINNED_KEY = "homePinned";
    static constexpr const char* LAST_INTEGRITY_CHECK_KEY = "lastIntegrityCheck";

    // `key` becomes the folder-safe `version_id`; `data` holds the stored members (any missing).
    Version(const std::string& key, const json& data = json::object());

    std::string version_id;
    std::string id;
    std::string name;
    std::optional<std::string> version;
    std::optional<std::string> loader;  // launch version id
    std::optional<std::string> client;  // owning installer
    std::optional<std::string> path;    // absolute, or relative to the game folder
    std::optional<std::string> loader_version;
    bool force_update = false;
    json options;
    std::optional<std::string> image;
    // Seconds played in all finished runs, and the last start (seconds since the epoch). Kept by
    // the launch (Versions::add_time_played, mark_play_started); a save never changes them.
    std::optional<std::int64_t> time_played;
    std::optional<std::int64_t> last_played;

    // Whether the record came from the catalogue (or has been saved into it). A record that did
    // not may not take a key that another record holds. Never saved.
    bool in_catalogue = false;
    // Placeholders for packs not installed yet; never saved.
    bool is_remote = false;
    std::optional<std::string> remote_pack_id;

    std::vector<std::string> jvm_args() const;
    std::optional<std::string> executable_path() const;
    bool is_queltcraft() const;
    bool is_home_pinned() const;
    void mark_home_pinned();
    std::optional<double> last_integrity_check() const;
    // No time stamp (or zero) stamps the current time.
    void mark_integrity_check(std::optional<double> timestamp = std::nullopt);
    // `image`, or the shipped default picture, or no value when neither exists.
    std::optional<std::string> get_image() const;
    // The ten stored members in file order, absent ones as null, then the play times when known.
    json to_dict() const;
    // Adds the record to the catalogue; afterwards it counts as the catalogue's own.
    void save();
    // "Survival (1.20.1)"
    std::string text() const;

    // Forgets the cached default picture, so the next get_image() looks it up again.
    static void reset_default_image();
};

}  // namespace quelt
