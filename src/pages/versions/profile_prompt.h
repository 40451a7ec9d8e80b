#pragma once
// A start needs a chosen profile; without one it would end in the same message after all the
// work of checking, repairing or installing. profile_ready(context, page) answers false and
// raises the warning with a button to the profiles page (which acts while `page` is shown).
class QWidget;

namespace quelt {

class PageContext;

bool profile_ready(PageContext& context, QWidget* page);

}  // namespace quelt
