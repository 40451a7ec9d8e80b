#pragma once
// What both screenshot programs need: letting the event loop run for a while, saving the
// window with any open dialog drawn over a dimmed copy of it, and closing those dialogs.
#include <QString>
#include <QWidget>

namespace quelt::shots {

void settle(int ms);
bool save(QWidget& window, const QString& file);
void close_dialogs();

}  // namespace quelt::shots
