#pragma once
// One search result of the mod browser: picture, title, author and downloads, description, and
// an install button (a disabled "installed" one for a mod the version has).
#include <QWidget>
#include <functional>

#include "engine/views/modrinth_hits.h"

namespace quelt {

class PageContext;
class ScrollColumn;

QWidget* make_result_card(PageContext& app, const ModrinthHit& hit, bool installed, std::function<void()> on_install);

// Turns the install button of the result for `project_id` into the "installed" one.
void mark_installed(ScrollColumn* results, const std::string& project_id, PageContext& app);

}  // namespace quelt
