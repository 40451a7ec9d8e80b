#pragma once
// What a page may ask of the running application: texts, the engine's hub, the window's header,
// footer, progress overlay and alert, the card factory, the Java list and the way to other pages.
// The application implements it; a page holds a reference for its life and never reaches the
// application object itself.
#include <memory>
#include <string>

#include "base/text_lookup.h"
#include "engine/settings/util_service.h"
#include "ui/page_id.h"

namespace quelt {

class Alert;
class AppCore;
class Footer;
class Header;
class ProgressOverlay;
class VersionCard;

class PageContext {
public:
    virtual ~PageContext() = default;
    virtual std::string trans(const std::string& key, const NamedValues& values = {}) const = 0;
    virtual AppCore& core() = 0;
    // Shared so workers a page starts keep the hub alive past the page and the window.
    virtual std::shared_ptr<AppCore> core_handle() const = 0;
    virtual Header& header() = 0;
    virtual Footer& footer() = 0;
    virtual ProgressOverlay& progressbar() = 0;
    virtual Alert& alert() = 0;
    virtual VersionCard& version_card() = 0;
    // The Java installations found on this machine (read from the settings, refreshed by a scan).
    virtual JavaList java_versions() const = 0;
    // Shows another page; refused (with the window's notice) where the page table says so.
    virtual void open_page(const PageRequest& request) = 0;
    // Builds the run anew on the same window: settings, translations and pages are read again.
    virtual void restart() = 0;
    // The default profile changed: whatever shows it outside the page (header, side bar) redraws.
    virtual void profile_changed() {}
};

}  // namespace quelt
