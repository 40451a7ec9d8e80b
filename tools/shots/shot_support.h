#pragma once
// What every screenshot program needs: the application set up as the launcher sets it up,
// files written into its temporary base folder, letting the event loop run for a while, saving
// the window with any open dialog drawn over it, and closing those dialogs.
#include <QApplication>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <string>

namespace quelt::shots {

// Resources from the source tree, the icon font, and the theme's font and style sheet.
void prepare(QApplication& application);
void write_file(const std::filesystem::path& path, const std::string& text);

void settle(int ms);
bool save(QWidget& window, const QString& file);
void close_dialogs();

}  // namespace quelt::shots
