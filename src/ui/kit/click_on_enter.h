#pragma once
// Enter and Return press a focused button, as Space already does: keyboard users expect both.
#include <QAbstractButton>

namespace quelt {

void click_on_enter(QAbstractButton* button);

}  // namespace quelt
