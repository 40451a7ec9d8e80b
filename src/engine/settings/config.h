#pragma once
// The launcher's settings: one JSON object in "config.json", held in memory and written back
// whole after every change. Build one per application state; call get/set from any thread.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

constexpr const char* CONFIG_FILE_NAME = "config.json";

// Where the settings file lives: an explicit file, else "config.json" in a storage folder,
// else "config.json" in the current game folder.
struct ConfigPlace {
    std::optional<std::filesystem::path> filename = std::nullopt;
    std::optional<std::filesystem::path> storage_dir = std::nullopt;
};

class Config {
public:
    // Chooses the path and loads the file. Throws std::invalid_argument when no path can be had.
    explicit Config(const ConfigPlace& place = {});
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Re-reads the file; a missing, unreadable or damaged file gives an empty map.
    json reload();
    // Writes the changes made since the last save over what the file holds now (read again under
    // a lock shared with other processes), and the map then holds the result. A failure is logged
    // and the map keeps its changes.
    void save();

    // The stored value, or `fallback` (null unless given).
    json get(const std::string& key, const json& fallback = nullptr) const;
    // The stored value when it is text, else `fallback`.
    std::string get_text(const std::string& key, const std::string& fallback = "") const;
    void set(const std::string& key, const json& value, bool persist = true);
    // Merges every member of `values` (a JSON object) in one step.
    void update(const json& values, bool persist = true);
    // Removes the key if present; with `persist` the file is rewritten even when it was absent.
    void delete_key(const std::string& key, bool persist = true);
    std::vector<std::string> keys() const;
    std::vector<std::pair<std::string, json>> items() const;
    bool contains(const std::string& key) const;

private:
    std::filesystem::path path_;
    mutable std::recursive_mutex lock_;
    json data_ = json::object();
    // Keys set or deleted here since the last save; another process may have changed the rest.
    std::set<std::string> changed_;
};

}  // namespace quelt
