#include "app/main_window.h"

#include <QLabel>

namespace quelt {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("QueltLauncher"));
    setFixedSize(1280, 720);
    auto* label = new QLabel(QStringLiteral("QueltLauncher"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

}  // namespace quelt
