#pragma once
// The window's pages in one table: where each sits in the side bar, its icon and title, whether
// it is refused while an installation runs, and how it is built. A page not built yet has no
// factory; the window shows a placeholder with its icon and title in its place.
#include <QWidget>
#include <string>

#include "ui/page_context.h"
#include "ui/page_id.h"

namespace quelt {

// The side bar keeps the highlight of the page this one was opened from.
constexpr int NAV_KEEP = -2;

using PageFactory = QWidget* (*)(PageContext& context, const std::string& subject);

struct PageEntry {
    PageId id;
    int nav_slot;  // index in the side bar, -1 for none, NAV_KEEP for the one already lit
    const char* icon;
    const char* title_key;
    bool refused_during_install;
    PageFactory factory;
};

const PageEntry& page_entry(PageId id);

}  // namespace quelt
