#pragma once
// A page that holds the place of one not built yet: its icon and title in the middle of the
// page area. It sets the header and footer the way the real page will.
#include <QString>
#include <QWidget>

namespace quelt {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString& icon_name, const QString& title, QWidget* parent = nullptr);
};

}  // namespace quelt
