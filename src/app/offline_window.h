#pragma once
// What the launcher shows when there is no internet at start: the title "No Internet
// Connection" and one red line in the middle. There is no retry; the user starts again.
#include <QWidget>

namespace quelt {

class OfflineWindow : public QWidget {
    Q_OBJECT
public:
    explicit OfflineWindow(QWidget* parent = nullptr);
};

}  // namespace quelt
