#pragma once
// The launcher's one window. For now it shows the product name; pages arrive with the shell.
#include <QMainWindow>

namespace quelt {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace quelt
