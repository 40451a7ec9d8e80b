/*
 * Lists a mods folder as sorted entries and formats the texts shown for them. scan_mods sorts
 * files into enabled and disabled by suffix, fetches metadata through the cache, drops disabled
 * copies of enabled mods, then merges and sorts. Suffix tests and duplicate checks share one rule
 * for letter case, blind on Windows and exact elsewhere, so both must change together.
 */
#include "engine/mods/mod_list.h"
#include "base/text/text.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// File names compare as the system compares them.
std::string name_key(const std::string& name) {
#if defined(_WIN32)
    return ascii_lower(name);
#else
    return name;
#endif
}

// Follows `found`, as alert_name does, not display_name: an empty name from found metadata sorts
// first although the card shows the file name.
std::string sort_key(const ModEntry& entry) { return ascii_lower(entry.meta.found ? entry.meta.name : entry.filename); }

}  // namespace

std::string ModEntry::display_name() const { return meta.name.empty() ? filename : meta.name; }

std::string ModEntry::alert_name() const { return meta.found ? meta.name : filename; }

bool has_file_suffix(const std::string& name, const std::string& suffix) {
#if defined(_WIN32)
    return ascii_lower(name).ends_with(ascii_lower(suffix));
#else
    return name.ends_with(suffix);
#endif
}

std::vector<ModEntry> scan_mods(const stdfs::path& mods_dir, ModMetadataCache& cache) {
    std::vector<ModEntry> enabled;
    std::vector<ModEntry> disabled;
    std::error_code ec;
    if (!stdfs::is_directory(mods_dir, ec)) return {};
    for (const auto& item : stdfs::directory_iterator(mods_dir, ec)) {
        // A separate error code per item, so one unreadable file does not disturb the iteration's
        // own.
        std::error_code item_ec;
        if (!item.is_regular_file(item_ec)) continue;
        const std::string name = item.path().filename().string();
        const bool is_enabled = has_file_suffix(name, ".jar");
        if (!is_enabled && !has_file_suffix(name, std::string(".jar") + DISABLED_SUFFIX)) continue;
        ModEntry entry;
        entry.path = item.path();
        entry.enabled = is_enabled;
        // Both forms get the same name: "a.jar.disabled" is stored as "a.jar", which lets the
        // duplicate check below compare them directly.
        entry.filename = is_enabled ? name : name.substr(0, name.size() - std::string(DISABLED_SUFFIX).size());
        entry.size = item.file_size(item_ec);
        const auto modified = item.last_write_time(item_ec);
        // Size and time are what the cache compares, so a changed jar is read again here.
        entry.meta = cache.get(entry.path, entry.size, modified);
        (is_enabled ? enabled : disabled).push_back(std::move(entry));
    }
    // Collected only after the whole folder is read, because the directory order is unspecified
    // and a disabled copy may come before its enabled one.
    std::set<std::string> enabled_names;
    for (const auto& entry : enabled) enabled_names.insert(name_key(entry.filename));
    std::vector<ModEntry> all = std::move(enabled);
    for (auto& entry : disabled) {
        if (!enabled_names.count(name_key(entry.filename))) all.push_back(std::move(entry));
    }
    std::stable_sort(all.begin(), all.end(), [](const ModEntry& a, const ModEntry& b) {
        const auto ka = sort_key(a);
        const auto kb = sort_key(b);
        if (ka != kb) return ka < kb;
        // Equal names fall back to the file name, so the order does not depend on how the
        // directory was read.
        return a.filename < b.filename;
    });
    return all;
}

namespace {

// Tenths written with a point whatever the process's locale says.
std::string tenths_text(std::uintmax_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Adding half a unit rounds to the nearest tenth: 1536 bytes in KiB give (15360 + 512) / 1024 =
// 15, written "1.5".
std::uintmax_t tenths_of(std::uintmax_t bytes, std::uintmax_t unit) { return (bytes * 10 + unit / 2) / unit; }

}  // namespace

std::string size_text(std::uintmax_t bytes, const TextLookup& texts) {
    if (bytes < 1024) return texts.trans("size_b", {{"value", std::to_string(bytes)}});
    // The unit follows the figure as written: 1048575 bytes read "1.0 MB", not "1024.0 KB".
    if (const auto kib = tenths_of(bytes, 1024); kib < 10240) return texts.trans("size_kb", {{"value", tenths_text(kib)}});
    // The limit of 10240 tenths is 1024.0 KB. 1048575 bytes round to exactly 10240 and so come
    // here, where they give 10 tenths.
    return texts.trans("size_mb", {{"value", tenths_text(tenths_of(bytes, 1048576))}});
}

std::string shorten(const std::string& text, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count lead bytes only, so a cut never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Reached only when one more character starts, so a text of exactly `limit` characters
        // stays whole: with limit 3, "abc" is kept and "abcd" becomes "abc...". The dots come on
        // top of the limit.
        if (chars == limit) return text.substr(0, i) + "...";
        ++chars;
    }
    return text;
}

}  // namespace quelt
