/*
 * Answers SHA-1 look-ups from a map keyed by absolute path and hashes a file only when its entry
 * is missing, too fresh or no longer matches. The store is loaded once, on the first look-up that
 * can read a file's size and time; new digests stay in memory until save() writes them. One mutex
 * guards the entries and flags, but it is released while a file is hashed, so a long read does not
 * hold up other threads.
 */
#include "base/fs/digest_cache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/log/logger.h"
#include "base/text/json_text.h"

namespace quelt::fs {

namespace stdfs = std::filesystem;

namespace {

using FileClock = stdfs::file_time_type::clock;

std::int64_t ticks(stdfs::file_time_type time) { return time.time_since_epoch().count(); }

std::int64_t window_ticks() {
    return std::chrono::duration_cast<stdfs::file_time_type::duration>(DigestCache::RACY_WINDOW).count();
}

bool is_sha1(const std::string& text) {
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

DigestCache::DigestCache(stdfs::path store) : store_(std::move(store)) {}

DigestCache& DigestCache::at(const stdfs::path& store) {
    static std::mutex registry_mutex;
    static std::map<stdfs::path, std::unique_ptr<DigestCache>> registry;
    // Normalised, so "data/./d.json" and "data/d.json" share one cache. Slots are never removed,
    // which keeps the returned references valid.
    const stdfs::path key = store.lexically_normal();
    std::lock_guard lock(registry_mutex);
    auto& slot = registry[key];
    if (!slot) slot = std::make_unique<DigestCache>(key);
    return *slot;
}

void DigestCache::load_locked() {
    if (loaded_) return;
    // Set before the read, so a store that cannot be read is tried once and not at each look-up.
    loaded_ = true;
    std::optional<std::string> text;
    try {
        text = read_file(store_);
    } catch (const stdfs::filesystem_error& error) {
        Logger::warning(std::string("Cannot read the file digest cache: ") + error.what());
    }
    if (!text) return;
    const auto document = parse_json_object(*text);
    const json files = document ? member_or_null(*document, "files") : json();
    if (!files.is_object()) {
        Logger::warning("The file digest cache " + store_.string() + " is damaged; starting afresh");
        // Makes the next save() replace the damaged file even if no digest was added.
        changed_ = true;
        return;
    }
    for (const auto& item : files.items()) {
        const json value = item.value();
        const auto size = integer_member(value, "size");
        const auto modified = integer_member(value, "modified");
        const auto checked = integer_member(value, "checked");
        const std::string sha1 = text_member(value, "sha1");
        if (!size || *size < 0 || !modified || !checked || !is_sha1(sha1)) continue;
        entries_[item.key()] = {static_cast<std::uintmax_t>(*size), *modified, *checked, sha1};
    }
}

std::string DigestCache::sha1(const stdfs::path& file) {
    const std::string key = stdfs::absolute(file).lexically_normal().string();
    std::error_code error;
    const auto size = stdfs::file_size(file, error);
    const auto modified = error ? stdfs::file_time_type() : stdfs::last_write_time(file, error);
    if (!error) {
        std::lock_guard lock(mutex_);
        load_locked();
        const auto found = entries_.find(key);
        // With times in seconds, a file modified at 100 and checked at 101 is hashed again, as 100
        // + 2 > 101; checked at 103, its digest is reused.
        if (found != entries_.end() && found->second.size == size && found->second.modified == ticks(modified) &&
            found->second.modified + window_ticks() <= found->second.checked)
            return found->second.sha1;
    }
    // Taken before the read, so time spent hashing cannot make a fresh file look old enough to
    // reuse.
    const std::int64_t checked = ticks(FileClock::now());
    std::string digest = crypto::sha1_file_hex(file.string());
    std::lock_guard lock(mutex_);
    ++hashed_;
    // Without a size and time a later look-up has nothing to compare, so the digest is not
    // remembered.
    if (error) return digest;
    // The file may have changed while it was read; then it is read again next time.
    std::error_code after;
    if (stdfs::file_size(file, after) != size || after || ticks(stdfs::last_write_time(file, after)) != ticks(modified) || after)
        return digest;
    load_locked();
    entries_[key] = {size, ticks(modified), checked, digest};
    changed_ = true;
    return digest;
}

void DigestCache::save() {
    std::lock_guard lock(mutex_);
    if (!changed_) return;
    if (entries_.size() > MAX_ENTRIES) {
        std::vector<std::pair<std::int64_t, std::string>> by_age;
        for (const auto& [path, entry] : entries_) by_age.emplace_back(entry.checked, path);
        std::sort(by_age.begin(), by_age.end());
        // Oldest check first: with 50,003 entries i takes 0, 1 and 2, so three go and 50,000 stay.
        for (size_t i = 0; i + MAX_ENTRIES < by_age.size(); ++i) entries_.erase(by_age[i].second);
    }
    json files = json::object();
    for (const auto& [path, entry] : entries_)
        files[path] = {{"size", entry.size}, {"modified", entry.modified}, {"checked", entry.checked}, {"sha1", entry.sha1}};
    try {
        write_file_atomic(store_, json{{"files", files}}.dump());
        // Cleared only after a successful write, so the next save() tries a failed one again.
        changed_ = false;
    } catch (const std::exception& error) {
        Logger::warning(std::string("Cannot write the file digest cache: ") + error.what());
    }
}

std::size_t DigestCache::files_hashed() const {
    std::lock_guard lock(mutex_);
    return hashed_;
}

}  // namespace quelt::fs
