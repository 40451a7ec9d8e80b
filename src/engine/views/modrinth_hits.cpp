#include "engine/views/modrinth_hits.h"

#include "base/text/text.h"

namespace quelt {

namespace {

}  // namespace

std::vector<ModrinthHit> read_hits(const json& answer) {
    std::vector<ModrinthHit> hits;
    const json& list = member_or_null(answer, "hits");
    if (!list.is_array()) return hits;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        ModrinthHit hit;
        hit.project_id = text_member(item, "project_id");
        hit.slug = text_member(item, "slug");
        hit.title = text_member(item, "title", "Unknown");
        hit.author = text_member(item, "author", "Unknown");
        hit.description = text_member(item, "description");
        hit.downloads = integer_member(item, "downloads").value_or(0);
        hit.icon_url = text_member(item, "icon_url");
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string grouped_number(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string hit_byline(const ModrinthHit& hit, const TextLookup& texts) {
    return texts.trans("mod_byline", {{"author", hit.author}, {"downloads", grouped_number(hit.downloads)}});
}

bool hit_installed(const ModrinthHit& hit, const std::vector<ModEntry>& installed) {
    const std::string title = ascii_lower(hit.title);
    for (const auto& entry : installed) {
        if (!hit.project_id.empty() && entry.meta.id == hit.project_id) return true;
        if (!entry.meta.id.empty() && !hit.slug.empty() && ascii_lower(entry.meta.id) == ascii_lower(hit.slug)) return true;
        if (entry.meta.found && ascii_lower(entry.meta.name) == title) return true;
    }
    return false;
}

}  // namespace quelt
