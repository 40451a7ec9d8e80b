#include "app/page_table.h"

#include <array>
#include <stdexcept>

#include "pages/home_page.h"
#include "pages/profiles/profiles_page.h"
#include "pages/modpacks/modpacks_page.h"
#include "pages/mods/mods_manager_page.h"

namespace quelt {

namespace {

QWidget* make_home(PageContext& context, const std::string&) { return new Home(context); }
QWidget* make_profiles(PageContext& context, const std::string&) { return new ProfilesPage(context); }
QWidget* make_modpacks(PageContext& context, const std::string&) { return new ModpacksPage(context); }
QWidget* make_mods(PageContext& context, const std::string& version_key) { return new ModsManagerPage(context, version_key); }

const std::array<PageEntry, 7> PAGES = {{
    {PageId::Home, 0, "home", "home_title", false, make_home},
    {PageId::Versions, 1, "layers", "version_title", false, nullptr},
    {PageId::Modpacks, 2, "webhook", "modpacks_title", false, make_modpacks},
    {PageId::Settings, 3, "settings", "settings_title", true, nullptr},
    {PageId::Profiles, -1, "supervised_user_circle", "profile_title", false, make_profiles},
    {PageId::VersionSettings, -1, "tune", "version_settings_title", false, nullptr},
    {PageId::Mods, -1, "extension", "mods_manager_title", false, make_mods},
}};

}  // namespace

const PageEntry& page_entry(PageId id) {
    for (const auto& entry : PAGES) {
        if (entry.id == id) return entry;
    }
    throw std::out_of_range("no such page");
}

}  // namespace quelt
