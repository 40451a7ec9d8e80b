/*
 * Reads Modrinth search and version answers into short, cleaned values, words them for cards and
 * rows, and compares hits and pack titles with what the player already has. read_hits passes each
 * object of the hit list through the small readers at the top, and the summary functions work on
 * the values those readers kept. pack_version_facts runs the same readers and summaries in one go
 * for a single version. Nothing is kept between calls: the installed mods and the catalogue come
 * from the caller.
 */
#include "engine/views/modrinth_hits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/text/text.h"
#include "engine/mods/mod_folders.h"
#include "engine/settings/util_service.h"

namespace quelt {

namespace {

// A text member cut to `cap` characters (never inside a character), so a hostile answer cannot
// make a card or a row of a megabyte; line breaks and other control characters become spaces,
// since a card's lines are its own.
std::string capped(const json& item, const std::string& key, std::size_t cap, const std::string& fallback = {}) {
    std::string text = text_member(item, key, fallback);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only first bytes are counted
        // and the cut falls on one of them. With a cap of 2, "aéb" counts a and é, meets b at byte
        // 3 and keeps the three bytes before it.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == cap) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Entries that are not text, are empty or exceed 40 bytes are dropped whole, since a shortened
// version or loader name would be a different name. `most` limits the entries kept, not those
// looked at.
std::vector<std::string> short_texts(const json& list, std::size_t most) {
    std::vector<std::string> texts;
    if (!list.is_array()) return texts;
    for (const auto& item : list) {
        if (texts.size() == most) break;
        if (item.is_string() && !item.get_ref<const std::string&>().empty() && item.get_ref<const std::string&>().size() <= 40)
            texts.push_back(item.get<std::string>());
    }
    return texts;
}

bool is_loader(const std::string& name) {
    return name == "fabric" || name == "forge" || name == "neoforge" || name == "quilt";
}

std::vector<std::string> loaders_of(const json& list) {
    std::vector<std::string> loaders;
    for (const auto& name : short_texts(list, 64))
        if (is_loader(name) && std::find(loaders.begin(), loaders.end(), name) == loaders.end()) loaders.push_back(name);
    return loaders;
}

// "1.20.1" and "1.20" are releases; "23w31a", "1.20-pre1" and "1.20.2-rc1" are not.
bool is_release(const std::string& version) {
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version.front()))) return false;
    return std::all_of(version.begin(), version.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

}  // namespace

std::vector<ModrinthHit> read_hits(const json& answer) {
    std::vector<ModrinthHit> hits;
    const json& list = member_or_null(answer, "hits");
    if (!list.is_array()) return hits;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        ModrinthHit hit;
        hit.project_id = capped(item, "project_id", 64);
        hit.slug = capped(item, "slug", 128);
        hit.title = capped(item, "title", HIT_TITLE_CAP, "Unknown");
        hit.author = capped(item, "author", 64, "Unknown");
        hit.description = capped(item, "description", HIT_DESCRIPTION_CAP);
        hit.downloads = integer_member(item, "downloads").value_or(0);
        hit.icon_url = capped(item, "icon_url", 2048);
        hit.game_versions = short_texts(member_or_null(item, "versions"), HIT_VERSIONS_CAP);
        hit.loaders = loaders_of(member_or_null(item, "categories"));
        // Loader names sit among ordinary categories, so loaders_of filters them out; the display
        // categories are consulted only when the first list names no loader.
        if (hit.loaders.empty()) hit.loaders = loaders_of(member_or_null(item, "display_categories"));
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string grouped_number(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    // Commas go in from the right, so an insertion never shifts a position still to come: 1234567
    // becomes 1234,567 at 4, then 1,234,567 at 1. Stopping above 0 keeps 123456 from starting with
    // a comma.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string short_count(std::int64_t value) {
    if (value < 1000) return std::to_string(value < 0 ? 0 : value);
    const char* units[] = {"K", "M", "B"};
    double scaled = static_cast<double>(value);
    int unit = -1;
    // The unit is chosen by the rounded figure, so 999,949 reads "1M", never "1000K".
    while (scaled >= 999.5 && unit < 2) {
        scaled /= 1000;
        ++unit;
    }
    char text[32];
    // From 99.95 on, one decimal would round to 100.0, so the decimal is dropped: 99,949 reads
    // "99.9K" and 99,950 reads "100K".
    std::snprintf(text, sizeof(text), scaled >= 99.95 ? "%.0f%s" : "%.1f%s", scaled, units[unit]);
    std::string result = text;
    // "15.0K" reads as "15K".
    if (const auto dot = result.find(".0"); dot != std::string::npos && dot + 2 == result.size() - 1) result.erase(dot, 2);
    return result;
}

// Walks backwards because the input lists the oldest first. With `most` 3, the list 1.19, 1.20,
// 23w31a, 1.20.1, 1.20.2 gives "1.20.2, 1.20.1, 1.20 +1": the snapshot is neither shown nor
// counted in the rest.
std::string game_versions_summary(const std::vector<std::string>& versions, std::size_t most) {
    std::vector<std::string> shown;
    const bool any_release = std::any_of(versions.begin(), versions.end(), is_release);
    for (auto it = versions.rbegin(); it != versions.rend(); ++it)
        if ((!any_release || is_release(*it)) && std::find(shown.begin(), shown.end(), *it) == shown.end()) shown.push_back(*it);
    std::string text;
    for (std::size_t i = 0; i < shown.size() && i < most; ++i) text += (i ? ", " : "") + shown[i];
    if (shown.size() > most) text += " +" + std::to_string(shown.size() - most);
    return text;
}

std::string loaders_summary(const std::vector<std::string>& loaders) {
    std::string text;
    for (const auto& loader : loaders) text += (text.empty() ? "" : ", ") + loader_title(loader);
    return text;
}

std::string hit_byline(const ModrinthHit& hit, const TextLookup& texts) {
    return texts.trans("mod_byline", {{"author", hit.author}, {"downloads", grouped_number(hit.downloads)}});
}

// An installed mod's metadata id is compared with the project id exactly and with the slug
// regardless of case. Empty ids are kept out of both tests, so two missing ones never match; the
// name counts only when metadata was found.
bool hit_installed(const ModrinthHit& hit, const std::vector<ModEntry>& installed) {
    const std::string title = ascii_lower(hit.title);
    for (const auto& entry : installed) {
        if (!hit.project_id.empty() && entry.meta.id == hit.project_id) return true;
        if (!entry.meta.id.empty() && !hit.slug.empty() && ascii_lower(entry.meta.id) == ascii_lower(hit.slug)) return true;
        if (entry.meta.found && ascii_lower(entry.meta.name) == title) return true;
    }
    return false;
}

PackVersionFacts pack_version_facts(const json& version) {
    PackVersionFacts facts;
    facts.game_versions = game_versions_summary(short_texts(member_or_null(version, "game_versions"), HIT_VERSIONS_CAP));
    facts.loaders = loaders_summary(loaders_of(member_or_null(version, "loaders")));
    const std::string published = capped(version, "date_published", 40);
    // "2024-06-01T12:00:00.000000Z": the day is what a player compares.
    if (published.size() >= 10 && published[4] == '-' && published[7] == '-') facts.date = published.substr(0, 10);
    return facts;
}

std::string proposed_pack_name(const std::string& title, const std::vector<Version>& catalogue) {
    const std::string base = title.empty() ? "Modpack" : title;
    auto taken = [&catalogue](const std::string& name) {
        // The normalized key is compared as well, because names that differ as written can still
        // lead to the same version id.
        const std::string key = UtilService::normalize_string(name);
        return std::any_of(catalogue.begin(), catalogue.end(), [&](const Version& record) {
            return ascii_lower(record.name) == ascii_lower(name) || record.version_id == key;
        });
    };
    std::string name = base;
    // The number is added to the base, not to the last try, so the third pack is "Sky Pack 3" and
    // not "Sky Pack 2 3".
    for (int n = 2; taken(name) && n < 1000; ++n) name = base + " " + std::to_string(n);
    return name;
}

}  // namespace quelt
