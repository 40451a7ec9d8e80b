#pragma once
// What a new player is led to do next, where a page would otherwise show nothing to act on: a
// short line with the button that does it. Home asks for a profile first, then for a version;
// an empty versions list asks for a version.
#include <QString>
#include <functional>

class QWidget;

namespace quelt {

class PageContext;

// A boxed line of text with one button (`action_name` is the button's object name).
QWidget* make_guide(const QString& icon, const QString& text, const QString& action_text, const QString& action_name,
                    std::function<void()> on_action);
// Home's next step: a profile while none is chosen, then a version while none is installed;
// null once the player has both. The buttons act while `page` is shown.
QWidget* make_first_steps(PageContext& context, QWidget* page);

}  // namespace quelt
