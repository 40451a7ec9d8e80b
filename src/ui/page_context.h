#pragma once
// What a page may ask of the running application: texts, the engine's hub, the window's header
// and footer, and the card factory. The application implements it; a page holds a reference for
// its life and never reaches the application object itself.
#include <memory>
#include <string>

#include "base/text_lookup.h"

namespace quelt {

class AppCore;
class Footer;
class Header;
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
    virtual VersionCard& version_card() = 0;
};

}  // namespace quelt
