#pragma once
// What the launcher shows when there is no internet at start: the title "No Internet
// Connection", one red line in the middle and a button to go on without the network, with the
// versions already installed. There is no retry; the user starts again.
#include <QWidget>

namespace quelt {

class OfflineWindow : public QWidget {
    Q_OBJECT
public:
    explicit OfflineWindow(QWidget* parent = nullptr);

signals:
    void continue_offline();
};

}  // namespace quelt
