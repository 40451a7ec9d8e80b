/*
 * Holds one fixed row for each page and finds a row by its id. MainWindow reads the row for the
 * side bar, the title and the install rule, then calls its factory to build the page.
 */
#include "app/page_table.h"

#include <array>
#include <stdexcept>

#include "pages/home_page.h"
#include "pages/profiles/profiles_page.h"
#include "pages/modpacks/modpacks_page.h"
#include "pages/mods/mods_manager_page.h"
#include "pages/settings/settings_page.h"
#include "pages/version_settings/version_settings_page.h"
#include "pages/versions/versions_page.h"

namespace quelt {

namespace {

// PageFactory is a plain function pointer, which cannot point at a constructor, hence these
// wrappers. Pages without a subject still take the argument to fit the type.
QWidget* make_home(PageContext& context, const std::string&) { return new Home(context); }
QWidget* make_profiles(PageContext& context, const std::string&) { return new ProfilesPage(context); }
QWidget* make_modpacks(PageContext& context, const std::string&) { return new ModpacksPage(context); }
QWidget* make_mods(PageContext& context, const std::string& version_key) { return new ModsManagerPage(context, version_key); }
QWidget* make_versions(PageContext& context, const std::string&) { return new VersionsPage(context); }
QWidget* make_settings(PageContext& context, const std::string&) { return new SettingsPage(context); }
QWidget* make_version_settings(PageContext& context, const std::string& key) { return new VersionSettingsPage(context, key); }

// Slots 0 to 3 must match the order in MainWindow::set_destinations: Versions has slot 1 because
// it is the second entry there. A page with NAV_KEEP opened from Versions leaves slot 1 lit. The
// array size must grow with the rows, or the extra row does not compile.
const std::array<PageEntry, 7> PAGES = {{
    {PageId::Home, 0, "home", "home_title", false, make_home},
    {PageId::Versions, 1, "layers", "version_title", false, make_versions},
    {PageId::Modpacks, 2, "webhook", "modpacks_title", false, make_modpacks},
    {PageId::Settings, 3, "settings", "settings_title", true, make_settings},
    {PageId::Profiles, -1, "supervised_user_circle", "profile_title", false, make_profiles},
    {PageId::VersionSettings, NAV_KEEP, "tune", "version_settings_title", false, make_version_settings},
    {PageId::Mods, NAV_KEEP, "extension", "mods_manager_title", false, make_mods},
}};

}  // namespace

const PageEntry& page_entry(PageId id) {
    for (const auto& entry : PAGES) {
        if (entry.id == id) return entry;
    }
    // Reached only by an id that has no row in PAGES.
    throw std::out_of_range("no such page");
}

}  // namespace quelt
