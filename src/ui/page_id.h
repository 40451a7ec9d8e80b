#pragma once
// The window's pages. The side bar's four entries come first, in their order; the rest are
// reached from buttons (the header's profile button, a version's settings or mods).
#include <string>
#include <utility>

namespace quelt {

enum class PageId { Home, Versions, Modpacks, Settings, Profiles, VersionSettings, Mods };

// What a page is opened on: the version key for a version's settings and mods, empty otherwise.
struct PageRequest {
    PageRequest(PageId page, std::string on = {}) : id(page), subject(std::move(on)) {}
    PageId id;
    std::string subject;
};

}  // namespace quelt
