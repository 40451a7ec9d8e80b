#include "shot_support.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <fstream>
#include <iostream>

#include "engine/settings/util_service.h"
#include "ui/icons.h"
#include "ui/theme/theme.h"

namespace quelt::shots {

void prepare(QApplication& application) {
    UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    load_icon_font();
    Theme::apply_to(application);
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QString& file) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (auto* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        // The window's own dim layer is in its picture already; the dialog is a window of its own.
        const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, dialog->grab());
    }
    painter.end();
    const bool ok = picture.save(file);
    std::cout << (ok ? "saved " : "could not save ") << file.toStdString() << "\n";
    return ok;
}

void close_dialogs() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->done(0);
    }
}

}  // namespace quelt::shots
