/*
 * Holds the settings as one JSON object in memory and merges it with the file on each save.
 * Setters change the map and note the key in `changed_`; save() lays just those keys over the
 * file's present content and takes the result as the new map. Reads answer from memory, so edits
 * by another process show up only after a save or a reload. One mutex guards the map and the set
 * together.
 */
#include "engine/settings/config.h"

#include <stdexcept>

#include "base/fs/atomic_file.h"
#include "base/fs/file_lock.h"
#include "base/fs/stored_json.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"

namespace quelt {
namespace {

// An empty path counts as not given and falls through to the next choice.
std::filesystem::path choose_path(const ConfigPlace& place) {
    if (place.filename && !place.filename->empty()) return *place.filename;
    if (place.storage_dir && !place.storage_dir->empty()) return *place.storage_dir / CONFIG_FILE_NAME;
    auto game_dir = util::minecraft_dir();
    if (!game_dir.empty()) return std::filesystem::path(game_dir) / CONFIG_FILE_NAME;
    throw std::invalid_argument(
        "Config requires either app, filename, or storage_dir to determine storage path.");
}

}  // namespace

Config::Config(const ConfigPlace& place) : path_(choose_path(place)) { reload(); }

json Config::reload() {
    std::lock_guard lock(lock_);
    // Unsaved changes are dropped here: a key set with `persist` false is lost when the file is
    // read again before a save.
    changed_.clear();
    std::optional<std::string> text;
    try {
        text = fs::read_file(path_);
    } catch (const std::exception& e) {
        Logger::error("Unable to read config file '" + path_.string() + "': " + e.what());
        data_ = json::object();
        return data_;
    }
    if (!text) {
        data_ = json::object();
        return data_;
    }
    // Anything but a JSON object in valid UTF-8 is treated alike: the launcher expects an object.
    auto parsed = parse_json_object(*text);
    if (!parsed) {
        Logger::warning("Config file '" + path_.string() + "' is not valid JSON; starting with empty config.");
        data_ = json::object();
        return data_;
    }
    data_ = std::move(*parsed);
    return data_;
}

void Config::save() {
    std::lock_guard lock(lock_);
    try {
        // Taken before the read and held until the write is done; otherwise two processes could
        // merge over the same old content and one would lose its keys.
        fs::FileLock file_lock(path_);
        StoredObject stored = read_stored_object(path_);
        // Written as it stands when the file holds no valid object, as there is nothing to merge
        // with.
        json merged = data_;
        if (stored.state == StoredObject::State::Valid) {
            // The file is the truth for every key this process did not change.
            merged = std::move(stored.value);
            // In this store's order, so keys new to the file keep the order they were set in.
            for (auto it = data_.begin(); it != data_.end(); ++it)
                if (changed_.count(it.key())) merged[it.key()] = it.value();
            // A changed key that is no longer in the map was deleted here. If the file holds a=1,
            // b=2, c=3 and this process set a=5 and deleted b, the result is a=5, c=3.
            for (const auto& key : changed_)
                if (!data_.contains(key)) merged.erase(key);
        }
        // Written through a temporary file so a crash or full disk never leaves half a file.
        fs::write_file_atomic(path_, dump_json_file(merged, NonAscii::Keep));
        // Reached only after a successful write. An earlier exception leaves the map and
        // `changed_` as they were, so the next save tries the same keys again.
        data_ = std::move(merged);
        changed_.clear();
    } catch (const std::exception& e) {
        Logger::error("Unable to save config file '" + path_.string() + "': " + e.what());
    }
}

json Config::get(const std::string& key, const json& fallback) const {
    std::lock_guard lock(lock_);
    auto it = data_.find(key);
    // A key stored as null gives that null, not `fallback`.
    return it == data_.end() ? fallback : *it;
}

std::string Config::get_text(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(lock_);
    auto it = data_.find(key);
    return it != data_.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void Config::set(const std::string& key, const json& value, bool persist) {
    {
        std::lock_guard lock(lock_);
        data_[key] = value;
        changed_.insert(key);
    }
    if (persist) save();
}

void Config::update(const json& values, bool persist) {
    if (!values.is_object()) throw std::invalid_argument("Config::update needs a JSON object");
    {
        std::lock_guard lock(lock_);
        for (const auto& [key, value] : values.items()) {
            data_[key] = value;
            changed_.insert(key);
        }
    }
    if (persist) save();
}

void Config::delete_key(const std::string& key, bool persist) {
    {
        std::lock_guard lock(lock_);
        data_.erase(key);
        // Noted even when the map lacks the key: another process may have added it to the file,
        // and save() then removes it there too.
        changed_.insert(key);
    }
    if (persist) save();
}

std::vector<std::string> Config::keys() const {
    std::lock_guard lock(lock_);
    std::vector<std::string> out;
    for (const auto& [key, value] : data_.items()) out.push_back(key);
    return out;
}

std::vector<std::pair<std::string, json>> Config::items() const {
    std::lock_guard lock(lock_);
    std::vector<std::pair<std::string, json>> out;
    for (const auto& [key, value] : data_.items()) out.emplace_back(key, value);
    return out;
}

bool Config::contains(const std::string& key) const {
    std::lock_guard lock(lock_);
    return data_.contains(key);
}

}  // namespace quelt
