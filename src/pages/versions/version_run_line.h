#pragma once
// The line under a version's kind on the versions page: "Running" while its game runs, else the
// time played and the last start; none for a version never started.
#include <QLabel>

#include "engine/catalogue/version.h"

namespace quelt {

class PageContext;

// Null when there is nothing to say.
QLabel* make_version_run_line(PageContext& context, const Version& record, bool running, QWidget* parent);

}  // namespace quelt
