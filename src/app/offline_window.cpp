#include "app/offline_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "ui/window_placement.h"
#include "ui/theme/theme.h"

namespace quelt {

OfflineWindow::OfflineWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("offline_window"));
    setWindowTitle(QStringLiteral("No Internet Connection"));
    fit_and_centre(this, {WINDOW_WIDTH, WINDOW_HEIGHT});
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::color("bg_primary"));
    setPalette(colours);
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Internet is not available. Please check your connection."), this);
    text->setObjectName(QStringLiteral("offline_message"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("error"))));
    column->addWidget(text, 0, Qt::AlignCenter);
}

}  // namespace quelt
